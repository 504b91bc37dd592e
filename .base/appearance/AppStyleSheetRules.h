#pragma once

// The rules of the application style sheet, in order, one string each.
//
// Values are marks that the builder fills in:
//   $(App.Background.Window) and the other application colour-role names: the colour's name
//   $(AltWin): the alternate window background
//   $(App.Selection:rgb), $(AltWin:rgb): red,green,blue in decimal, for rgba()
//   $(Sn): n pixels scaled for the screen
//   $(icon): "b" for the dark images, "w" for the light ones
// Sizes without a mark are not scaled.
extern const char* const s_pszAppStyleSheetRules[];
extern const int s_iAppStyleSheetRuleCount;
