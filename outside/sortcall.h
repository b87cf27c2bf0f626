// Stand-in of the caller that asks the sort program to sort a data file, which lies outside the
// system: it writes sort.inf afresh (the data path, the record length its extension gives, the
// keys with the flag word "N", CR LF line ends) and chain-starts sortfile.
//   from the shell:     sortcall DATAPATH COLUMN,LENGTH,AUF|AB ...   (DATAPATH a DOS path; columns
//                       count from 1 over the whole record; the words are written as given)
//   from the launcher:  the data file of PNAME.QZ1 by its mask's first field, ascending
#pragma once

#include <string>
#include <vector>

namespace outside::sortcall {

void main(const std::vector<std::string>& args);

}  // namespace outside::sortcall
