// notification_api: written with the desktop shell.
