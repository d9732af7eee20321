#pragma once

// 1 when at least one message window of the script is shown.
int AnyMessageWindowShown();
