#pragma once

// The staff roll.
class CStaffRollScreen {
};
