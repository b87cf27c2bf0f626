// The producer of first index files: for a data file, index number d and letter I, J or K, it
// makes the directory NAME.<letter><dd> beside the data file holding NAME.<letter>01, a new
// empty index with the key length, uniqueness and key descriptor asked for.
#pragma once

#include <stdexcept>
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

// A request that cannot be carried out as asked (nothing has been made).
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes the directory (when missing) and the first index file on the running machine. Returns
// the DOS path of the file written. Throws Refusal, before anything is made, for a request that
// does not fit: no data file of that name, an extension that gives no record length, a key
// field reaching past the record, a bad count, length or letter, an existing file not to be
// replaced; std::runtime_error when making the directory or the file fails.
std::string make_first_index(const Request& r);

}  // namespace mkindex
