// A small archive on the test machine's drive C: a mask, a data file of records built field by
// field, the project file and the launch token, made with the shared format writers; and whole
// runs of the retrieval program over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "lowlevel/strings.h"
#include "platform/cp437.h"
#include "platform/testing/test_machine.h"
#include "retrieval/rcf.h"
#include "retrieval/search.h"

namespace retrieval_test {

struct FieldSpec {
    std::string name;
    int length = 0;
    int first = 1;
};

// The test archive's fields: NAME, VORNAME, ORT, CODE (5, right before NOTE) and NOTE (60).
inline std::vector<FieldSpec> test_fields() {
    return {{"NAME", 20, 1}, {"VORNAME", 15, 21}, {"ORT", 15, 36}, {"CODE", 5, 51}, {"NOTE", 60, 56}};
}
inline constexpr int kTestDataLength = 115;
inline constexpr int kTestReclen = kTestDataLength + 20;

inline formats::MaskDesign mask_design(const std::vector<FieldSpec>& fields, int data_length) {
    formats::MaskDesign d;
    d.title = "Test";
    d.data_length = data_length;
    for (const FieldSpec& f : fields) {
        formats::MaskFieldDesign m;
        m.name = f.name;
        m.label = f.name;
        m.length = f.length;
        m.first = f.first;
        d.fields.push_back(m);
    }
    return d;
}

// A record: the header (mark, number n), then the UTF-8 field texts at their places in a data part
// of `data_length` blanks.
inline std::string make_record(std::uint32_t n, const std::vector<FieldSpec>& fields, int data_length,
                               const std::vector<std::string>& values, char mark = ' ') {
    std::string data(static_cast<std::size_t>(data_length), ' ');
    for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i) {
        const std::string v = platform::cp437::from_utf8(values[i]).substr(0, static_cast<std::size_t>(fields[i].length));
        data.replace(static_cast<std::size_t>(fields[i].first - 1), v.size(), v);
    }
    return formats::make_header(mark, ' ', formats::format_record_number(n), "", "") + data;
}

inline std::string upper(std::string record) {
    lowlevel::UPCASEX(record, retrieval::umlaut_pairs());
    return record;
}

class Archive : public ::testing::Test {
protected:
    Archive() = default;
    // A machine with settings of its own (devices mapped, sizes).
    explicit Archive(platform::testing::TestMachine::Options o) : tm(std::move(o)) {}

    mutable platform::testing::TestMachine tm;

    std::vector<FieldSpec> fields = test_fields();
    int data_length = kTestDataLength;
    std::string data_name = "TEST.135";  // host name in C:\ARCHIV

    // Mask, data file (records + end record), project file and launch token.
    void install(const std::vector<std::string>& records, bool with_end_record = true) {
        tm.write_file("ARCHIV/TEST.MSK", formats::write_mask(mask_design(fields, data_length)));
        std::string bytes;
        for (const std::string& r : records) bytes += r;
        if (with_end_record) bytes += formats::end_record(formats::endtext::Search, padded(data_name), reclen());
        tm.write_file("ARCHIV/" + data_name, bytes);
        write_project("C:\\ARCHIV\\TEST    .MSK", "C:\\ARCHIV\\" + padded(data_name));
        tm.write_file("QUARN.QZ1", "");
    }
    void write_project(std::string_view mask, std::string_view data) {
        tm.write_file("PNAME.QZ1", formats::write_project_file(mask, data));
    }
    std::size_t reclen() const { return static_cast<std::size_t>(data_length + 20); }
    static std::string padded(std::string_view name) {
        const std::size_t dot = name.find('.');
        std::string n(name.substr(0, dot));
        n.resize(8, ' ');
        return n + "." + std::string(name.substr(dot + 1));
    }
    std::string rec(std::uint32_t n, const std::vector<std::string>& values, char mark = ' ') const {
        return make_record(n, fields, data_length, values, mark);
    }

    platform::RunOutcome run() { return tm.run(retrieval::main); }
    std::string result(int n = 1) const {
        const std::string num = std::to_string(1000 + n).substr(1);
        return tm.read_file("ARCHIV/SUCHD" + num + ".SUC");
    }
    std::string screen() const { return tm.screen_utf8(); }
    bool shows(std::string_view utf8) const { return screen().find(utf8) != std::string::npos; }
    std::string at(int row, int column, int len) const {
        return platform::cp437::to_utf8(tm.machine().video().text(row, column, len));
    }
    std::uint8_t attr(int row, int column) const { return tm.machine().video().attr_at(row, column); }
};

}  // namespace retrieval_test
