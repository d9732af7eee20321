#pragma once

// The brand-logo screen shown at the start of the main loop.
class CLogoScreen {
};
