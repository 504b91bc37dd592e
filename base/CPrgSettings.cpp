/*
 * Defines the static CPrgSettings object, which lives as long as the program.
 */
#include "CPrgSettings.h"

CPrgSettings CPrgSettings::s_cPrgSettings;
