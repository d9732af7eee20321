#pragma once

// The ending list screen.
class CEndingScreen {
};
