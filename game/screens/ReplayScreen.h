#pragma once

// The scene replay screen.
class CReplayScreen {
};
