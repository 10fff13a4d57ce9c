// Keeps the game library non-empty while the subsystems are being written.
namespace game {
int placeholder() {
    return 0;
}
} // namespace game
