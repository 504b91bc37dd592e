/*
 * Holds the fixed SCPI command vocabulary and translates between a command's text, its row number
 * and the group and parameter pair that identifies it in packets. A row number is simply a
 * position in the table, and a row whose value comes from a fixed set of names points to a list of
 * those names. The lookups reach the rows through CommandTable(), which completes the service
 * unlock row on its first call, so none of them can see that row unfilled. The scans stop at the
 * end row, whose long form is null, while CommandRow checks against a row count taken at compile
 * time.
 */
#include "CommandTable.h"

#include "ScpiMatch.h"
#include "ServiceAccessCode.h"
#include "vkzrmz.h"

namespace {

// In these lists each mask is a single bit, while the API values follow a numbering of their own,
// so neither can be computed from the other. Here "ONCE" has mask 4 but API value 3, and no entry
// has API value 2. Many rows share this list, so an entry added or changed here affects all of
// them.
const CValueListEntry s_cOnOff[] = {
    { "OFF", 1, 0 }, { "ON", 2, 1 }, { "ONCE", 4, 3 }, { nullptr, 0, 0 } };
// Used by row 10 alone. The first three entries repeat the on/off list with the same masks and API
// values, and the two extra names continue with masks 8 and 16 and API values 4 and 5.
const CValueListEntry s_cZeroing[] = {
    { "OFF", 1, 0 }, { "ON", 2, 1 }, { "ONCE", 4, 3 }, { "LFR", 8, 4 }, { "UFR", 16, 5 },
    { nullptr, 0, 0 } };
// Mask and API value happen to coincide here, and no entry has API value 0, so a zero matches no
// name in this list.
const CValueListEntry s_cLedMode[] = {
    { "USER", 1, 1 }, { "SENS", 2, 2 }, { nullptr, 0, 0 } };
// Each port row has a list of its own.
const CValueListEntry s_cMasterPort[] = {
    { "EXT", 16, 1 }, { "EXT2", 32, 5 }, { nullptr, 0, 0 } };
// Same contents as the master port list. In both, the masks 16 and 32 and the API values 1 and 5
// are the ones that "EXT" and "EXT2" have in the trigger source list, so the three lists have to
// change together if those names are to keep one meaning.
const CValueListEntry s_cSyncPort[] = {
    { "EXT", 16, 1 }, { "EXT2", 32, 5 }, { nullptr, 0, 0 } };
// For row 21, the frequency spacing. The API value is the bit position of the mask: 1 is bit 0 and
// gives 0, 2 is bit 1 and gives 1.
const CValueListEntry s_cSpacing[] = {
    { "LIN", 1, 0 }, { "LOG", 2, 1 }, { nullptr, 0, 0 } };
// Shared by rows 31 and 77, the automatic averaging type of the average and of the trace, so both
// take the same names and numbers.
const CValueListEntry s_cAveragingType[] = {
    { "RES", 1, 0 }, { "NSR", 2, 1 }, { nullptr, 0, 0 } };
// Shared by rows 33 and 78, the averaging control of the average and of the trace.
const CValueListEntry s_cAveragingControl[] = {
    { "MOV", 1, 0 }, { "REP", 2, 1 }, { nullptr, 0, 0 } };
// The measurement functions are sent in double quotes.
const CValueListEntry s_cFunction[] = {
    { "\"POWer:AVG\"", 1, 0 }, { "\"POWer:TSLot:AVG\"", 2, 2 }, { "\"POWer:BURSt:AVG\"", 4, 3 },
    { "\"XTIMe:POWer\"", 8, 4 }, { "\"XPOWer:CCDFunction\"", 32, 6 }, { "\"XPOWer:PDFunction\"", 64, 7 },
    { nullptr, 0, 0 } };
// For row 49. Masks 1, 2 and 4 go with API values 0, 1 and 2, so 0 stands for "NONE" and is a real
// choice, not a missing value.
const CValueListEntry s_cAuxiliary[] = {
    { "NONE", 1, 0 }, { "MINMAX", 2, 1 }, { "RNDMAX", 4, 2 }, { nullptr, 0, 0 } };
// For row 64. As with the LED modes, the API values start at 1 and equal the masks, so 0 matches
// no entry.
const CValueListEntry s_cSampling[] = {
    { "FREQ1", 1, 1 }, { "FREQ2", 2, 2 }, { nullptr, 0, 0 } };
// For row 101. API value 0 is the positive slope and 1 the negative one.
const CValueListEntry s_cSlope[] = {
    { "POS", 1, 0 }, { "NEG", 2, 1 }, { nullptr, 0, 0 } };
// Entries are ordered by mask, not by API value: "HOLD" comes first with mask 1 and API value 2,
// while API value 0 belongs to "BUS" with mask 8. Converting a value therefore means searching the
// list for the matching entry; using the API value as an index would pick the wrong name, since
// index 0 is "HOLD" and not "BUS".
const CValueListEntry s_cTriggerSource[] = {
    { "HOLD", 1, 2 }, { "IMM", 2, 3 }, { "INT", 4, 4 }, { "BUS", 8, 0 }, { "EXT", 16, 1 },
    { "EXT2", 32, 5 }, { nullptr, 0, 0 } };
// For row 124. There is a gap in both numberings: no entry has mask 4 or API value 2, and "PEAK"
// follows with 8 and 3. The position in the list, 2 for "PEAK", is thus not its API value.
const CValueListEntry s_cAlgorithm[] = {
    { "HIST", 1, 0 }, { "INT", 2, 1 }, { "PEAK", 8, 3 }, { nullptr, 0, 0 } };

// The service unlock row carries the access code setting; filled before first use.
char s_szServiceUnlock[sizeof("SERVice:UNL 0000")];

// The position of a row is its public number, so inserting, removing or moving a row renumbers
// those after it, and the numbers in the margin are only comments that must be kept in step by
// hand. No group and parameter pair occurs twice, which lets a packet name a single row. The time
// gates follow a pattern: gate g has group 100 + g and its rows start at 152 + 5 * (g - 1). Gate
// 5, parameter 3 is therefore row 152 + 20 + 2 = 174.
const CCommandRow s_cRows[] = {
    /*   0 */ { "CALibration:DATA", 1, 1, nullptr },
    /*   1 */ { "CALibration:DATA:LENGth", 1, 3, nullptr },
    /*   2 */ { "CALibration:USER:DATA", 20, 1, nullptr },
    /*   3 */ { "CALibration:USER:DATA:LENGth", 20, 2, nullptr },
    /*   4 */ { "SYSTem:REBoot", 20, 4, nullptr },
    /*   5 */ { "SYSTem:LED:COLor", 20, 25, nullptr },
    /*   6 */ { "SYSTem:LED:MODE", 20, 26, s_cLedMode },
    /*   7 */ { "SYSTem:NAME", 20, 27, nullptr },
    /*   8 */ { "TRIGger:MASTer:PORT", 20, 28, s_cMasterPort },
    /*   9 */ { "TRIGger:SYNC:PORT", 20, 29, s_cSyncPort },
    /*  10 */ { "CALibration:ZERO:AUTO", 1, 2, s_cZeroing },
    /*  11 */ { "CALibration:ZERO:FAST:AUTO", 1, 4, s_cOnOff },
    /*  12 */ { "CALibration:TEST", 1, 5, nullptr },
    /*  13 */ { "CALibration:TEST:DEVice", 1, 6, nullptr },
    /*  14 */ { "CALibration:TEST:REFerence", 1, 7, nullptr },
    /*  15 */ { "SENSe:BWIDth:VIDeo", 2, 1, nullptr },
    /*  16 */ { "SENSe:BWIDth:VIDeo:LIST", 2, 2, nullptr },
    /*  17 */ { "SENSe:RGAMma:MAGNitude", 2, 3, nullptr },
    /*  18 */ { "SENSe:RGAMma:PHASe", 2, 4, nullptr },
    /*  19 */ { "SENSe:RGAMma:EUNC", 2, 6, nullptr },
    /*  20 */ { "SENSe:FREQuency:STEP", 2, 8, nullptr },
    /*  21 */ { "SENSe:FREQuency:SPACing", 2, 10, s_cSpacing },
    /*  22 */ { "SENSe:POWer:AVG:BUFFer:COUNt", 2, 9, nullptr },
    /*  23 */ { "SENSe:POWer:AVG:BUFFer:INFO", 2, 12, nullptr },
    /*  24 */ { "SENSe:AVERage:STATe", 3, 4, s_cOnOff },
    /*  25 */ { "SENSe:AVERage:COUNt", 3, 1, nullptr },
    /*  26 */ { "SENSe:AVERage:COUN:AUTO", 3, 2, s_cOnOff },
    /*  27 */ { "SENSe:AVERage:COUN:AUTO:MTIMe", 3, 18, nullptr },
    /*  28 */ { "SENSe:AVERage:COUN:AUTO:RESolution", 3, 19, nullptr },
    /*  29 */ { "SENSe:AVERage:COUN:AUTO:SLOT", 3, 20, nullptr },
    /*  30 */ { "SENSe:AVERage:COUN:AUTO:NSRatio", 3, 21, nullptr },
    /*  31 */ { "SENSe:AVERage:COUN:AUTO:TYPE", 3, 22, s_cAveragingType },
    /*  32 */ { "SENSe:AVERage:RESolution", 3, 29, nullptr },
    /*  33 */ { "SENSe:AVERage:TCONtrol", 3, 5, s_cAveragingControl },
    /*  34 */ { "SENSe:CORRection:OFFSet", 3, 6, nullptr },
    /*  35 */ { "SENSe:CORRection:OFFSet:STATe", 3, 7, s_cOnOff },
    /*  36 */ { "SENSe:CORRection:DCYCle", 3, 3, nullptr },
    /*  37 */ { "SENSe:CORRection:DCYCle:STATe", 3, 8, s_cOnOff },
    /*  38 */ { "SENSe:CORRection:SPDevice:STATe", 3, 23, s_cOnOff },
    /*  39 */ { "SENSe:CORRection:SPDevice:SELect", 3, 31, nullptr },
    /*  40 */ { "SENSe:CORRection:SPDevice:LIST", 2, 7, nullptr },
    /*  41 */ { "SENSe:SGAMma:MAGNitude", 3, 24, nullptr },
    /*  42 */ { "SENSe:SGAMma:PHASe", 3, 25, nullptr },
    /*  43 */ { "SENSe:SGAMma:CORRection:STATe", 3, 26, s_cOnOff },
    /*  44 */ { "SENSe:SGAMma:EUNC", 3, 27, nullptr },
    /*  45 */ { "SENSe:FREQuency", 3, 9, nullptr },
    /*  46 */ { "SENSe:FUNCtion", 3, 10, s_cFunction },
    /*  47 */ { "SENSe:EUNC:STATe", 3, 11, s_cOnOff },
    /*  48 */ { "SENSe:EUNC:SGAMma:STATe", 3, 28, s_cOnOff },
    /*  49 */ { "SENSe:AUXiliary", 3, 30, s_cAuxiliary },
    /*  50 */ { "SENSe:POWer:AVG:APERture", 4, 1, nullptr },
    /*  51 */ { "SENSe:POWer:AVG:BUFFer:STATe", 4, 3, s_cOnOff },
    /*  52 */ { "SENSe:POWer:AVG:BUFFer:SIZE", 4, 2, nullptr },
    /*  53 */ { "SENSe:POWer:AVG:SMO:STATe", 4, 4, s_cOnOff },
    /*  54 */ { "SENSe:POWer:TSL:AVG:COUNt", 5, 1, nullptr },
    /*  55 */ { "SENSe:POWer:TSL:AVG:WIDTh", 5, 2, nullptr },
    /*  56 */ { "SENSe:POWer:TSL:CHOPper:STATe", 5, 3, s_cOnOff },
    /*  57 */ { "SENSe:POWer:TSL:MID:OFFSet", 5, 4, nullptr },
    /*  58 */ { "SENSe:POWer:TSL:MID:TIME", 5, 5, nullptr },
    /*  59 */ { "SENSe:POWer:BURSt:DTOLerance", 6, 1, nullptr },
    /*  60 */ { "SENSe:POWer:BURSt:CHOP:STATe", 6, 2, s_cOnOff },
    /*  61 */ { "SENSe:RANGe", 3, 12, nullptr },
    /*  62 */ { "SENSe:RANGe:AUTO", 3, 13, s_cOnOff },
    /*  63 */ { "SENSe:RANGe:CLEVel", 3, 14, nullptr },
    /*  64 */ { "SENSe:SAMP", 3, 17, s_cSampling },
    /*  65 */ { "SENSe:TRACe:OFFSet:TIME", 7, 2, nullptr },
    /*  66 */ { "SENSe:TRACe:POINts", 7, 3, nullptr },
    /*  67 */ { "SENSe:TRACe:REAL", 7, 4, s_cOnOff },
    /*  68 */ { "SENSe:TRACe:TIME", 7, 5, nullptr },
    /*  69 */ { "SENSe:TRACe:MPW", 7, 14, nullptr },
    /*  70 */ { "SENSe:TRACe:AVERage:STATe", 7, 1, s_cOnOff },
    /*  71 */ { "SENSe:TRACe:AVERage:COUNt", 7, 6, nullptr },
    /*  72 */ { "SENSe:TRACe:AVERage:COUNt:AUTO", 7, 7, s_cOnOff },
    /*  73 */ { "SENSe:TRACe:AVERage:COUNt:AUTO:MTIMe", 7, 8, nullptr },
    /*  74 */ { "SENSe:TRACe:AVERage:COUNt:AUTO:RES", 7, 9, nullptr },
    /*  75 */ { "SENSe:TRACe:AVERage:COUNt:AUTO:POIN", 7, 10, nullptr },
    /*  76 */ { "SENSe:TRACe:AVERage:COUNt:AUTO:NSRatio", 7, 11, nullptr },
    /*  77 */ { "SENSe:TRACe:AVERage:COUNt:AUTO:TYPE", 7, 12, s_cAveragingType },
    /*  78 */ { "SENSe:TRACe:AVERage:TCONtrol", 7, 13, s_cAveragingControl },
    /*  79 */ { "SENSe:TRACe:ESAM:AUTO", 7, 18, s_cOnOff },
    /*  80 */ { "SENSe:TIMe:EXCLude:STARt", 3, 15, nullptr },
    /*  81 */ { "SENSe:TIMe:EXCLude:STOP", 3, 16, nullptr },
    /*  82 */ { "SYSTem:INFO", 8, 1, nullptr },
    /*  83 */ { "SYSTem:MINPower", 8, 5, nullptr },
    /*  84 */ { "SYSTem:INIT", 8, 2, nullptr },
    /*  85 */ { "SYSTem:TRANsaction:BEGin", 8, 3, nullptr },
    /*  86 */ { "SYSTem:TRANsaction:END", 8, 4, nullptr },
    /*  87 */ { "SYSTem:RUTime", 8, 8, nullptr },
    /*  88 */ { "SYSTem:SUTime", 8, 9, nullptr },
    /*  89 */ { "SYSTem:FEAT?", 8, 10, nullptr },
    /*  90 */ { "SYSTem:LIM?", 8, 11, nullptr },
    /*  91 */ { "ABORt", 9, 1, nullptr },
    /*  92 */ { "INIT:IMMediate", 9, 3, nullptr },
    /*  93 */ { "INIT:CONTinuous", 9, 2, s_cOnOff },
    /*  94 */ { "TRIGger:ATRigger:STATe", 9, 6, s_cOnOff },
    /*  95 */ { "TRIGger:COUNt", 9, 7, nullptr },
    /*  96 */ { "TRIGger:DELay", 9, 8, nullptr },
    /*  97 */ { "TRIGger:DELay:AUTO", 9, 9, s_cOnOff },
    /*  98 */ { "TRIGger:HOLDoff", 9, 10, nullptr },
    /*  99 */ { "TRIGger:IMMediate", 9, 11, nullptr },
    /* 100 */ { "TRIGger:LEVel", 9, 12, nullptr },
    /* 101 */ { "TRIGger:SLOPe", 9, 13, s_cSlope },
    /* 102 */ { "TRIGger:SOURce", 9, 14, s_cTriggerSource },
    /* 103 */ { "TRIGger:HYSTeresis", 9, 15, nullptr },
    /* 104 */ { "TRIGger:DTIMe", 9, 16, nullptr },
    /* 105 */ { "TRIGger:MASTime:STATe", 9, 17, s_cOnOff },
    /* 106 */ { "TRIGger:SYNC:STATe", 9, 19, s_cOnOff },
    /* 107 */ { "*RST", 11, 1, nullptr },
    /* 108 */ { "*TRG", 11, 2, nullptr },
    /* 109 */ { "*IDN", 11, 3, nullptr },
    /* 110 */ { "*TST", 11, 4, nullptr },
    /* 111 */ { "TEST:SENSe", 12, 1, nullptr },
    /* 112 */ { s_szServiceUnlock, 10, 4, nullptr },
    /* 113 */ { "SERVice:CAL:TEMP", 10, 13, s_cOnOff },
    /* 114 */ { "SERVice:CAL:TEMP:DATA", 10, 14, nullptr },
    /* 115 */ { "SENSe:STATe:OFFSet:TIME", 14, 1, nullptr },
    /* 116 */ { "SENSe:STATe:TIME", 14, 2, nullptr },
    /* 117 */ { "SENSe:STATe:MID:OFFSet", 14, 3, nullptr },
    /* 118 */ { "SENSe:STATe:MID:TIME", 14, 4, nullptr },
    /* 119 */ { "SENSe:STATe:SCALE:X:RLEVel", 14, 5, nullptr },
    /* 120 */ { "SENSe:STATe:SCALE:X:RANGe", 14, 6, nullptr },
    /* 121 */ { "SENSe:STATe:SCALE:X:POINts", 14, 7, nullptr },
    /* 122 */ { "SENSe:STATe:SCALE:X:MPW", 14, 8, nullptr },
    /* 123 */ { "SENSe:TRACe:MEASurement:STATe", 16, 1, s_cOnOff },
    /* 124 */ { "SENSe:TRACe:MEASurement:ALGorithm", 16, 2, s_cAlgorithm },
    /* 125 */ { "SENSe:TRACe:MEASurement:AUTO", 16, 3, s_cOnOff },
    /* 126 */ { "SENSe:TRACe:MEASurement:DEFine:DURation:REFerence", 16, 4, nullptr },
    /* 127 */ { "SENSe:TRACe:MEASurement:DEFine:TRANsition:LREFerence", 16, 5, nullptr },
    /* 128 */ { "SENSe:TRACe:MEASurement:DEFine:TRANsition:HREFerence", 16, 6, nullptr },
    /* 129 */ { "SENSe:TRACe:MEASurement:OFFSet:TIME", 16, 7, nullptr },
    /* 130 */ { "SENSe:TRACe:MEASurement:PULSe:DCYCle", 16, 8, nullptr },
    /* 131 */ { "SENSe:TRACe:MEASurement:PULSe:DURation", 16, 9, nullptr },
    /* 132 */ { "SENSe:TRACe:MEASurement:PULSe:PERiod", 16, 10, nullptr },
    /* 133 */ { "SENSe:TRACe:MEASurement:PULSe:SEParation", 16, 11, nullptr },
    /* 134 */ { "SENSe:TRACe:MEASurement:TRANsition:NEGative:DURation", 16, 12, nullptr },
    /* 135 */ { "SENSe:TRACe:MEASurement:TRANsition:NEGative:OCCurrence", 16, 13, nullptr },
    /* 136 */ { "SENSe:TRACe:MEASurement:TRANsition:NEGative:OVERshot", 16, 14, nullptr },
    /* 137 */ { "SENSe:TRACe:MEASurement:TRANsition:POSitive:DURation", 16, 15, nullptr },
    /* 138 */ { "SENSe:TRACe:MEASurement:TRANsition:POSitive:OCCurrence", 16, 16, nullptr },
    /* 139 */ { "SENSe:TRACe:MEASurement:TRANsition:POSitive:OVERshot", 16, 17, nullptr },
    /* 140 */ { "SENSe:TRACe:MEASurement:POWer:MIN", 16, 18, nullptr },
    /* 141 */ { "SENSe:TRACe:MEASurement:POWer:MAX", 16, 19, nullptr },
    /* 142 */ { "SENSe:TRACe:MEASurement:POWer:AVG", 16, 20, nullptr },
    /* 143 */ { "SENSe:TRACe:MEASurement:POWer:PULSe:TOP", 16, 21, nullptr },
    /* 144 */ { "SENSe:TRACe:MEASurement:POWer:PULSe:BASE", 16, 22, nullptr },
    /* 145 */ { "SENSe:TRACe:MEASurement:POWer:REFerence", 16, 23, nullptr },
    /* 146 */ { "SENSe:TRACe:MEASurement:POWer:LREFerence", 16, 24, nullptr },
    /* 147 */ { "SENSe:TRACe:MEASurement:POWer:HREFerence", 16, 25, nullptr },
    /* 148 */ { "SENSe:TRACe:MEASurement:TRANsition:SPER", 16, 26, nullptr },
    /* 149 */ { "SENSe:TRACe:MEASurement:TRANsition:ESAM:AUTO", 17, 1, s_cOnOff },
    /* 150 */ { "SENSe:TRACe:MEASurement:TIME", 17, 2, nullptr },
    /* 151 */ { "SENSe:POWer:TGAT:CHOP:STATe", 100, 1, s_cOnOff },
    /* 152 */ { "SENSe:POWer:TGAT1:OFFS:TIME", 101, 1, nullptr },
    /* 153 */ { "SENSe:POWer:TGAT1:TIME", 101, 2, nullptr },
    /* 154 */ { "SENSe:POWer:TGAT1:FREQuency", 101, 3, nullptr },
    /* 155 */ { "SENSe:POWer:TGAT1:EXCLude:MID:OFFSet", 101, 4, nullptr },
    /* 156 */ { "SENSe:POWer:TGAT1:EXCLude:MID:TIME", 101, 5, nullptr },
    /* 157 */ { "SENSe:POWer:TGAT2:OFFSet:TIME", 102, 1, nullptr },
    /* 158 */ { "SENSe:POWer:TGAT2:TIME", 102, 2, nullptr },
    /* 159 */ { "SENSe:POWer:TGAT2:FREQuency", 102, 3, nullptr },
    /* 160 */ { "SENSe:POWer:TGAT2:EXCLude:MID:OFFSet", 102, 4, nullptr },
    /* 161 */ { "SENSe:POWer:TGAT2:EXCLude:MID:TIME", 102, 5, nullptr },
    /* 162 */ { "SENSe:POWer:TGAT3:OFFSet:TIME", 103, 1, nullptr },
    /* 163 */ { "SENSe:POWer:TGAT3:TIME", 103, 2, nullptr },
    /* 164 */ { "SENSe:POWer:TGAT3:FREQuency", 103, 3, nullptr },
    /* 165 */ { "SENSe:POWer:TGAT3:EXCLude:MID:OFFSet", 103, 4, nullptr },
    /* 166 */ { "SENSe:POWer:TGAT3:EXCLude:MID:TIME", 103, 5, nullptr },
    /* 167 */ { "SENSe:POWer:TGAT4:OFFSet:TIME", 104, 1, nullptr },
    /* 168 */ { "SENSe:POWer:TGAT4:TIME", 104, 2, nullptr },
    /* 169 */ { "SENSe:POWer:TGAT4:FREQuency", 104, 3, nullptr },
    /* 170 */ { "SENSe:POWer:TGAT4:EXCLude:MID:OFFSet", 104, 4, nullptr },
    /* 171 */ { "SENSe:POWer:TGAT4:EXCLude:MID:TIME", 104, 5, nullptr },
    /* 172 */ { "SENSe:POWer:TGAT5:OFFSet:TIME", 105, 1, nullptr },
    /* 173 */ { "SENSe:POWer:TGAT5:TIME", 105, 2, nullptr },
    /* 174 */ { "SENSe:POWer:TGAT5:FREQuency", 105, 3, nullptr },
    /* 175 */ { "SENSe:POWer:TGAT5:EXCLude:MID:OFFSet", 105, 4, nullptr },
    /* 176 */ { "SENSe:POWer:TGAT5:EXCLude:MID:TIME", 105, 5, nullptr },
    /* 177 */ { "SENSe:POWer:TGAT6:OFFSet:TIME", 106, 1, nullptr },
    /* 178 */ { "SENSe:POWer:TGAT6:TIME", 106, 2, nullptr },
    /* 179 */ { "SENSe:POWer:TGAT6:FREQuency", 106, 3, nullptr },
    /* 180 */ { "SENSe:POWer:TGAT6:EXCLude:MID:OFFSet", 106, 4, nullptr },
    /* 181 */ { "SENSe:POWer:TGAT6:EXCLude:MID:TIME", 106, 5, nullptr },
    /* 182 */ { "SENSe:POWer:TGAT7:OFFSet:TIME", 107, 1, nullptr },
    /* 183 */ { "SENSe:POWer:TGAT7:TIME", 107, 2, nullptr },
    /* 184 */ { "SENSe:POWer:TGAT7:FREQuency", 107, 3, nullptr },
    /* 185 */ { "SENSe:POWer:TGAT7:EXCLude:MID:OFFSet", 107, 4, nullptr },
    /* 186 */ { "SENSe:POWer:TGAT7:EXCLude:MID:TIME", 107, 5, nullptr },
    /* 187 */ { "SENSe:POWer:TGAT8:OFFSet:TIME", 108, 1, nullptr },
    /* 188 */ { "SENSe:POWer:TGAT8:TIME", 108, 2, nullptr },
    /* 189 */ { "SENSe:POWer:TGAT8:FREQuency", 108, 3, nullptr },
    /* 190 */ { "SENSe:POWer:TGAT8:EXCLude:MID:OFFSet", 108, 4, nullptr },
    /* 191 */ { "SENSe:POWer:TGAT8:EXCLude:MID:TIME", 108, 5, nullptr },
    /* 192 */ { "SENSe:POWer:TGAT9:OFFSet:TIME", 109, 1, nullptr },
    /* 193 */ { "SENSe:POWer:TGAT9:TIME", 109, 2, nullptr },
    /* 194 */ { "SENSe:POWer:TGAT9:FREQuency", 109, 3, nullptr },
    /* 195 */ { "SENSe:POWer:TGAT9:EXCLude:MID:OFFSet", 109, 4, nullptr },
    /* 196 */ { "SENSe:POWer:TGAT9:EXCLude:MID:TIME", 109, 5, nullptr },
    /* 197 */ { "SENSe:POWer:TGAT10:OFFSet:TIME", 110, 1, nullptr },
    /* 198 */ { "SENSe:POWer:TGAT10:TIME", 110, 2, nullptr },
    /* 199 */ { "SENSe:POWer:TGAT10:FREQuency", 110, 3, nullptr },
    /* 200 */ { "SENSe:POWer:TGAT10:EXCLude:MID:OFFSet", 110, 4, nullptr },
    /* 201 */ { "SENSe:POWer:TGAT10:EXCLude:MID:TIME", 110, 5, nullptr },
    /* 202 */ { "SENSe:POWer:TGAT11:OFFSet:TIME", 111, 1, nullptr },
    /* 203 */ { "SENSe:POWer:TGAT11:TIME", 111, 2, nullptr },
    /* 204 */ { "SENSe:POWer:TGAT11:FREQuency", 111, 3, nullptr },
    /* 205 */ { "SENSe:POWer:TGAT11:EXCLude:MID:OFFSet", 111, 4, nullptr },
    /* 206 */ { "SENSe:POWer:TGAT11:EXCLude:MID:TIME", 111, 5, nullptr },
    /* 207 */ { "SENSe:POWer:TGAT12:OFFSet:TIME", 112, 1, nullptr },
    /* 208 */ { "SENSe:POWer:TGAT12:TIME", 112, 2, nullptr },
    /* 209 */ { "SENSe:POWer:TGAT12:FREQuency", 112, 3, nullptr },
    /* 210 */ { "SENSe:POWer:TGAT12:EXCLude:MID:OFFSet", 112, 4, nullptr },
    /* 211 */ { "SENSe:POWer:TGAT12:EXCLude:MID:TIME", 112, 5, nullptr },
    /* 212 */ { "SENSe:POWer:TGAT13:OFFSet:TIME", 113, 1, nullptr },
    /* 213 */ { "SENSe:POWer:TGAT13:TIME", 113, 2, nullptr },
    /* 214 */ { "SENSe:POWer:TGAT13:FREQuency", 113, 3, nullptr },
    /* 215 */ { "SENSe:POWer:TGAT13:EXCLude:MID:OFFSet", 113, 4, nullptr },
    /* 216 */ { "SENSe:POWer:TGAT13:EXCLude:MID:TIME", 113, 5, nullptr },
    /* 217 */ { "SENSe:POWer:TGAT14:OFFSet:TIME", 114, 1, nullptr },
    /* 218 */ { "SENSe:POWer:TGAT14:TIME", 114, 2, nullptr },
    /* 219 */ { "SENSe:POWer:TGAT14:FREQuency", 114, 3, nullptr },
    /* 220 */ { "SENSe:POWer:TGAT14:EXCLude:MID:OFFSet", 114, 4, nullptr },
    /* 221 */ { "SENSe:POWer:TGAT14:EXCLude:MID:TIME", 114, 5, nullptr },
    /* 222 */ { "SENSe:POWer:TGAT15:OFFSet:TIME", 115, 1, nullptr },
    /* 223 */ { "SENSe:POWer:TGAT15:TIME", 115, 2, nullptr },
    /* 224 */ { "SENSe:POWer:TGAT15:FREQuency", 115, 3, nullptr },
    /* 225 */ { "SENSe:POWer:TGAT15:EXCLude:MID:OFFSet", 115, 4, nullptr },
    /* 226 */ { "SENSe:POWer:TGAT15:EXCLude:MID:TIME", 115, 5, nullptr },
    /* 227 */ { "SENSe:POWer:TGAT16:OFFSet:TIME", 116, 1, nullptr },
    /* 228 */ { "SENSe:POWer:TGAT16:TIME", 116, 2, nullptr },
    /* 229 */ { "SENSe:POWer:TGAT16:FREQuency", 116, 3, nullptr },
    /* 230 */ { "SENSe:POWer:TGAT16:EXCLude:MID:OFFSet", 116, 4, nullptr },
    /* 231 */ { "SENSe:POWer:TGAT16:EXCLude:MID:TIME", 116, 5, nullptr },
    { nullptr, 0, 0, nullptr },
};

// The array has 233 elements including the end row, which the subtraction leaves out, giving 232.
constexpr int s_iRowCount = int(sizeof(s_cRows) / sizeof(s_cRows[0])) - 1;
// Stops the build when a row is added or dropped without this number being changed as well. It
// checks the count only: two rows that trade places still pass, although their numbers have
// changed.
static_assert(s_iRowCount == 232, "the sensors' command vocabulary has 232 rows");

} // namespace

// Callers get the static array itself, not a copy, so the pointer stays valid for the life of the
// program and must not be freed. Code in this unit should also come through here instead of using
// s_cRows directly, because only this call guarantees that row 112 has its text.
const CCommandRow* CommandTable()
{
    // A function-local static is initialised once, on the first call, and since C++11 other
    // threads arriving meanwhile wait until that is done. The buffer is thus written a single time
    // and only read afterwards. It also means the access code is taken at the first call: a later
    // change of the setting does not reach the row until the program restarts.
    static const bool s_bReady = [] {
        // The temporary text lives only until the lambda returns, which is why it is copied into
        // the static buffer that row 112 points to.
        const QByteArray cText = "SERVice:UNL " + CServiceAccessCode::current();
        // The buffer holds 17 bytes: 12 for the command and its space, 4 for the code and 1 for
        // the terminator. qstrncpy never writes beyond that size and ends the text with a null, so
        // a code longer than four characters is cut. Wider codes need a longer placeholder in the
        // buffer's declaration.
        qstrncpy(s_szServiceUnlock, cText.constData(), sizeof(s_szServiceUnlock));
        return true;
    }();
    // The variable exists only for the side effect of its initialiser; this keeps compilers from
    // warning that its value is not used.
    Q_UNUSED(s_bReady);
    return s_cRows;
}

// The end row counts as outside: 231 gives the last command, 232 gives null. A row of -1, as the
// failed searches below report it, also gives null, so their result can be passed on here and the
// pointer tested once.
const CCommandRow* CommandRow(int iRow)
{
    // The range is tested before the addition, because forming a pointer far outside the array is
    // already undefined in C++.
    return (iRow >= 0 && iRow < s_iRowCount) ? CommandTable() + iRow : nullptr;
}

// Tries the rows in order and leaves the comparison to MatchesLongForm. For example "SENS:FREQ"
// leaves out the optional lower-case letters of "SENSe:FREQuency" and so spells row 45. The cost
// grows with the row number, and a text that matches nothing is compared with all 232 rows.
qint32 FindCommandRow(const char* pszText, qint32* piRow)
{
    // Stays -1 for a null text as well as for an unknown one, so both end in the same error.
    qint32 iRow = -1;
    if (pszText) {
        const CCommandRow* pTable = CommandTable();
        for (int i = 0; pTable[i].pszLongForm; ++i) {
            // The first match wins, so if two long forms could be spelled by the same text, their
            // order in the table would decide.
            if (MatchesLongForm(pTable[i].pszLongForm, pszText)) {
                iRow = i;
                break;
            }
        }
    }
    // The row is optional for callers that need only the status. It is written on failure too, so
    // the caller's variable does not keep a row from an earlier search.
    if (piRow)
        *piRow = iRow;
    // The test is for a negative row, not for zero, since row 0 is a valid hit.
    return iRow < 0 ? VKZRMZ_ERROR_COMMAND_NOT_FOUND : 0;
}

// Goes the opposite way to the text search: from the numbers in a packet back to the row. Group 9
// with parameter 3, for instance, leads to row 92, "INIT:IMMediate". Callers must be ready for -1,
// because the groups and parameters have gaps; there is no row with group 9 and parameter 4.
int vkzrmz_GetIndexFromPacket(quint16 iGroup, quint16 iParameter)
{
    const CCommandRow* pTable = CommandTable();
    // The loop ends before the end row is compared, so group 0 with parameter 0 yields -1 although
    // that row holds exactly these values.
    for (int i = 0; pTable[i].pszLongForm; ++i) {
        // Both numbers have to agree, since parameters start again in each group: parameter 1
        // alone fits rows 0, 2, 15 and many more.
        if (pTable[i].iGroup == iGroup && pTable[i].iParameter == iParameter)
            return i;
    }
    return -1;
}

// Counts up to the null long form, which gives the same 232 as the compile-time count. Valid row
// numbers run from 0 to one less than the result.
int vkzrmz_GetNbOfCommands()
{
    const CCommandRow* pTable = CommandTable();
    int iCount = 0;
    while (pTable[iCount].pszLongForm)
        ++iCount;
    return iCount;
}
