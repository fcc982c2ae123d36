#pragma once

class CWinApp;

// At start-up: offers the newest recovery copy that an editor left (of any table, untitled ones
// too) and does what the user answers. One copy per start; the others wait for the next start or
// for their file to be opened. TRUE when a table was recovered.
bool VokOfferRecoveryAtStart(CWinApp& app);
