/*
 * Checks the order in which a listener list asks its members, and what happens when the list
 * changes during a walk. Each probe writes its name and the message number to one shared log, so
 * comparing the log shows who was asked and when. An answer of 0 lets the walk go on and another
 * value ends it; the probe's optional action changes the list or dispatches again from inside.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/MessageListener.h"

namespace {

// A listener that logs its name and runs an optional action before answering.
class CProbe : public IMessageListener {
public:
    // The log is borrowed and must outlive the probe. The default result 0 means not handled.
    CProbe(std::string name, std::vector<std::string>* log, LRESULT result = 0)
        : m_strName(std::move(name)), m_pLog(log), m_nResult(result)
    {
    }
    LRESULT OnMessage(HWND, UINT msg, WPARAM, LPARAM) override
    {
        // Logged before the action runs, so entries from a nested dispatch come after the entry of
        // the listener that caused it.
        m_pLog->push_back(m_strName + ":" + std::to_string(msg));
        if (m_action)
            m_action(msg);
        return m_nResult;
    }
    std::string m_strName;
    std::vector<std::string>* m_pLog;
    LRESULT m_nResult;
    std::function<void(UINT)> m_action;
};

using Log = std::vector<std::string>;

TEST(ListenerList, AsksInOrderAndStopsAtFirstHandler)
{
    Log log;
    CProbe a("a", &log), b("b", &log, 7), c("c", &log);
    CMessageListenerList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(7, list.Dispatch(NULL, 1, 0, 0));
    // No "c:1": the 7 from b ended the walk and became the result of Dispatch.
    EXPECT_EQ((Log{"a:1", "b:1"}), log);
}

TEST(ListenerList, NoListenerGivesZero)
{
    CMessageListenerList list;
    // The same 0 comes back when listeners were asked and none handled the message.
    EXPECT_EQ(0, list.Dispatch(NULL, 1, 0, 0));
    EXPECT_EQ(0u, list.GetCount());
}

TEST(ListenerList, DuplicateAddSeesTwiceAndOneRemoveTakesBoth)
{
    Log log;
    CProbe a("a", &log), b("b", &log);
    CMessageListenerList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    list.Dispatch(NULL, 2, 0, 0);
    EXPECT_EQ((Log{"a:2", "b:2", "a:2"}), log);
    // Removal goes by address and takes every entry that matches: a, b, a shrinks from three
    // entries to one.
    list.Remove(&a);
    EXPECT_EQ(1u, list.GetCount());
    log.clear();
    list.Dispatch(NULL, 3, 0, 0);
    EXPECT_EQ((Log{"b:3"}), log);
}

TEST(ListenerList, ListenerRemovingItselfAndOthersDuringTheWalk)
{
    Log log;
    CProbe a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    CMessageListenerList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Add(&d);
    // b removes itself and c; the walk goes on with d, never touching a freed node.
    b.m_action = [&](UINT) {
        list.Remove(&b);
        list.Remove(&c);
    };
    list.Dispatch(NULL, 4, 0, 0);
    EXPECT_EQ((Log{"a:4", "b:4", "d:4"}), log);
    EXPECT_EQ(2u, list.GetCount());
    log.clear();
    list.Dispatch(NULL, 5, 0, 0);
    EXPECT_EQ((Log{"a:5", "d:5"}), log);
}

TEST(ListenerList, NestedDispatchAndClearInsideTheWalk)
{
    Log log;
    CProbe a("a", &log), b("b", &log), c("c", &log);
    CMessageListenerList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // A nested message loop inside a listener dispatches through the same list, then empties it.
    b.m_action = [&](UINT msg) {
        // Without this test the nested message 60 would reach b again and dispatch without end.
        if (msg == 6) {
            list.Dispatch(NULL, 60, 0, 0);
            list.Clear();
        }
    };
    list.Dispatch(NULL, 6, 0, 0);
    // The nested walk asks all three, then the list is emptied. The outer walk resumes after b and
    // finds c removed, so there is no "c:6".
    EXPECT_EQ((Log{"a:6", "b:6", "a:60", "b:60", "c:60"}), log);
    EXPECT_EQ(0u, list.GetCount());
    log.clear();
    EXPECT_EQ(0, list.Dispatch(NULL, 7, 0, 0));
    EXPECT_TRUE(log.empty());
    // The emptied list takes new listeners again.
    list.Add(&c);
    list.Dispatch(NULL, 8, 0, 0);
    EXPECT_EQ((Log{"c:8"}), log);
}

TEST(ListenerList, ListenerAddedDuringTheWalkIsAskedAfterTheOthers)
{
    Log log;
    CProbe a("a", &log), b("b", &log);
    CMessageListenerList list;
    list.Add(&a);
    a.m_action = [&](UINT msg) {
        // Limited to message 9; otherwise message 10 would add b a second time and log "b:10"
        // twice.
        if (msg == 9)
            list.Add(&b);
    };
    list.Dispatch(NULL, 9, 0, 0);
    list.Dispatch(NULL, 10, 0, 0);
    // "b:9" shows that a walk under way reaches an entry appended behind its current position.
    EXPECT_EQ((Log{"a:9", "b:9", "a:10", "b:10"}), log);
}

} // namespace
