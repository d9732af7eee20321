/*
 * Turns script variables into saved records and records back into nodes. The low byte of a
 * record's type word selects the form of its value, so the writer, the reader and the appender
 * must agree on the sigils. A container is written with its elements behind it, and the reader
 * hands those back one call at a time.
 */
#include "game/screens/SavedVariable.h"

#include <cstring>

namespace {
unsigned TypeWord(unsigned char sigil)
{
    // The signed step fills the upper bytes for sigils from 0x80 up: 0x81 becomes 0xFFFFFF81,
    // while 0x25 stays 0x25. Casting back to one byte restores the sigil.
    return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(sigil)));
}
}

void PutSavedVariable(CRecordWriter* out, const ScriptNode* node)
{
    out->PutPaddedString(node->name);
    out->PutUInt(TypeWord(node->sigil));
    switch (node->sigil) {
    case SIGIL_INT: {
        int v = 0;
        // A node without a value writes zero, since the reader expects a number after this type.
        if (node->value)
            std::memcpy(&v, node->value, 4);
        out->PutInt(v);
        break;
    }
    case SIGIL_FLOAT: {
        float f = 0.0f;
        if (node->value)
            std::memcpy(&f, node->value, 4);
        out->PutFloat(f);
        break;
    }
    case SIGIL_STRING:
        out->PutPaddedString(node->value ? static_cast<const char*>(node->value) : "");
        break;
    case SIGIL_LIST:
        for (const ScriptNode* e = static_cast<const ScriptNode*>(node->value); e; e = e->next) {
            if (e->sigil == SIGIL_LIST) {
                // Containers hold plain values only; a nested one is kept as name and type.
                out->PutPaddedString(e->name);
                out->PutUInt(TypeWord(e->sigil));
            } else {
                PutSavedVariable(out, e);
            }
        }
        break;
    default:
        break;
    }
}

bool GetSavedVariable(CRecordReader* in, SavedVariable* var)
{
    // A copy of the reader marks the record's start, so that a failure further on can put the
    // position back.
    CRecordReader start = *in;
    var->type = 0;
    var->intValue = 0;
    var->floatValue = 0.0f;
    var->text.clear();
    if (!in->GetPaddedString(var->name, sizeof(var->name)) || !in->GetUInt(&var->type)) {
        *in = start;
        return false;
    }
    bool ok = true;
    switch (static_cast<unsigned char>(var->type)) {
    case SIGIL_INT:
        ok = in->GetInt(&var->intValue);
        break;
    case SIGIL_FLOAT:
        ok = in->GetFloat(&var->floatValue);
        break;
    case SIGIL_STRING:
        ok = in->GetPaddedText(&var->text);
        break;
    default:
        break;
    }
    if (!ok)
        *in = start;
    return ok;
}

ScriptNode* AppendSavedVariable(CNodeAppender* list, const SavedVariable& var)
{
    unsigned char sigil = static_cast<unsigned char>(var.type);
    switch (sigil) {
    case SIGIL_INT:
        return list->Append(var.name, sigil, &var.intValue);
    case SIGIL_FLOAT:
        return list->Append(var.name, sigil, &var.floatValue);
    case SIGIL_STRING:
        return list->Append(var.name, sigil, var.text.c_str());
    default:
        // Containers come here too and get no value; this call does not attach their elements.
        return list->Append(var.name, sigil, nullptr);
    }
}
