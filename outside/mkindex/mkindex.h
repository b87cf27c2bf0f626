// The producer of first index files: for a data file, index number d and letter I, J or K, it
// makes the directory NAME.<letter><dd> beside the data file holding NAME.<letter>01, a new
// empty index with the key length, uniqueness and key descriptor asked for.
#pragma once

#include <string>
#include <vector>

#include "indexengine/idxfile.h"

namespace mkindex {

struct Request {
    std::string data_file;  // DOS name of the data file in the current directory ("DEMO.100")
    int index = 1;          // d, 1 to 99 (the builder reads up to 50)
    char letter = 'I';      // I, J (masks ending MT1) or K (masks ending MI1)
    std::vector<indexengine::KeyField> fields;
    int keylen = 0;  // 0: the sum of the field lengths
    bool unique = false;
    bool skip_blank = false;
    bool replace = false;  // replace an existing first index file
};

// Makes the directory (when missing) and the first index file on the running machine. Returns
// the DOS path of the file written, or throws std::runtime_error saying why it cannot.
std::string make_first_index(const Request& r);

}  // namespace mkindex
