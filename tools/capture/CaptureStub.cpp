// Keeps the capture library non-empty while the capture tool has no sources of its own.
namespace selvara {
void captureLibraryAnchor() {}
}
