// global_shortcut_api: written with the desktop shell.
