#pragma once

// The CG album screen.
class CAlbumScreen {
};
