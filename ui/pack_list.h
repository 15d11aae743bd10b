#pragma once
// The Custom Sceneries section of the panel.
#include "ui/panel_model.h"

// The client height the panel needs when the scenery pack list does not fit;
// the frame loop reads it after each frame and sets it back to 0.
extern int requestedClientHeight;

void drawCustomSceneries(const PanelCopy& copy, const ButtonStates& enabled);
