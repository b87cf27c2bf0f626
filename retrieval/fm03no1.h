// Unit FM03NO1: the film reader of customer variant 7 on a serial port: the device type file
// `mpf.mpf` (MPFANLEGEN, MPFLESEN, MPFMENU, MPFSCHREIB), the port settings file `<device>.COM`
// (PORTLESEN), the location command of F2 and F10 (ORTSENDEN) under the serial-line trap
// " V24-1 Fehler ", the device query of F10 (GERAETFRAGE) under the device-query trap, and the
// device set-up at start. In every other variant the device word "LOCHER" keeps all of it off.
//
//   mpf.mpf (program directory), exactly 10 bytes, no line end:
//   | bytes  | content                                                   |
//   |--------|-----------------------------------------------------------|
//   | 1 - 10 | "MAP" or "SAUL", upper case, padded with bytes FAh        |
//
//   <device>.COM (program directory, "MAP.COM" or "SAUL.COM"): a text file whose first line is
//   the port settings line "COMn:speed,parity,data,stop" (such as "COM2:9600,N,8,2").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retrieval {

struct HitList;

inline constexpr std::string_view kDeviceTypeFile = "mpf.mpf";

// The device type set-up: a missing mpf.mpf is asked for (MPFMENU, which writes it on a
// choice), a present one read; nothing when the existence test was given up.
void MPFANLEGEN();
// Reads mpf.mpf: the device type is the bytes before the first FAh, upper-cased, and only "MAP"
// or "SAUL". A file that cannot be opened or holds another type: "Aucuns Retrieval-Paramètres
// trouvés", port status "-", device type "-" (the file kept as it is).
void MPFLESEN();
// The menu "MPF-Gerät" (" MAP ", " SAUL "): a choice sets the device type and writes it
// (MPFSCHREIB); Escape changes nothing.
void MPFMENU();
// Writes the device type into mpf.mpf: upper-cased, padded with FAh, cut to 10 bytes.
void MPFSCHREIB();
// Reads the port settings line from <device type>.COM (the type only when it has more than one
// character): upper-cased it becomes the port status line, shown at column 40 of row 24. A
// missing file, or a first line not of the form "COMn:speed,parity,data,stop": "Keine
// Retrieval-Parameter gefunden", port status "-". An existence test given up: port status "-".
void PORTLESEN();

// The bytes of a location command: "MAP": byte 18, "01", compartment, command character, frame,
// CR; "SAUL": compartment, command character, frame, CR LF; nothing for another type.
std::string location_command(std::string_view type, std::string_view compartment, char command, std::string_view frame);

// Sends the location of one record (data = its data part, locationposition = the location
// field's position in it, from 1). status "OK"; "SATZLEN !OK" when the 24 characters from there
// do not lie in the data part ("Mikroplanfilm-Grunddaten falsch "); "FUNDORT !OK" when its first
// 9 characters hold a blank (" Fundort nicht korrekt "); "ABBRUCH" when the port's trap was
// answered "  Abbrechen     ". A new cassette is asked for first ("Bitte Kassette ... einlegen.").
// With the port status "-" nothing is sent. `mode` is not read.
void ORTSENDEN(std::string_view data, std::int32_t datalength, std::string& status, std::int32_t locationposition,
               std::string_view mode);

// The device query after F10: byte 18, "50", CR LF; the answers are read and not used. Nothing
// with the port status "-".
void GERAETFRAGE();

// Start-up step 12: in variant 7 with a location field the device type and the port; in mode
// "FI" a mask whose extension is not "MSK" switches the device off.
void film_setup();

// F2 and F10 of the hit list: the current record's location (F10: then the device query).
void film_send(HitList& list);
void film_query(HitList& list);

}  // namespace retrieval
