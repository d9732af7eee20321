#pragma once

// The music room screen.
class CBgmScreen {
};
