// folders and settings
