#pragma once

class frm_LevEdit;

// Gives each of the 16 palette entries of the main window the meaning of its tile code as tooltip.
void InitTileToolTips(frm_LevEdit& form);
