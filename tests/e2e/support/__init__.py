"""Helpers of the desktop-integration end-to-end tests (tray watcher, notification server)."""
