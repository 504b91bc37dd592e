#pragma once

// Matching of SCPI texts against the long forms of the command table, whose
// upper-case letters, digits, "?" and "*" are mandatory and whose lower-case
// letters may be left out at the end of a node.

// True when pszText is a spelling of the long form pszLongForm.
bool MatchesLongForm(const char* pszLongForm, const char* pszText);
// Compares a value-list name with a text node by node (a node matches in full
// or by the table node's upper-case letters alone, ignoring case); enclosing
// double quotes are dropped. 0 when they match, else -1 or 1.
int StrCmpMandatorySCPI(const char* pszTableText, const char* pszText);
