#pragma once

class IPatchRunHost;

// The patch run's host in the running game: loading screen, dialogs, device facts, standing
// panels and the return to the login screen.
IPatchRunHost& GamePatchRunHost();
