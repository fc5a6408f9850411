// The command channel arrives here.
