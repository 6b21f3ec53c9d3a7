// saved_photo.h — the photo the game leaves for the host: the capture saves it under this name
// in the writable folder, replacing the one before, and the host's share hands it out.
#pragma once

// The host finds the photo by this name alone.
inline constexpr char kSavedPhotoFile[] = "Image_Save_lumorix.png";
