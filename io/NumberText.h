#pragma once
// The program's three texts of a number, each for one reader:
//   FixedDecimals     the report's and the boxes' fixed decimals, in the user's locale;
//   FormatStoredValue the data file's six significant digits, always with ".";
//   RoundTripNumber   a table's cell: the shortest text that reads back to the same double.
// No Qt.
#include <string>

// The text of a real with a fixed number of decimals, as printf's "%.<d>f" writes it in the
// user's locale (its decimal separator, no grouping, a leading minus for a negative
// number), except that a value written as zero carries no sign: -0.0 (a lone "-" entry
// reads as that) and -0.0004 at three decimals both give "0.000". The report's "%1.3f" and
// "%1.2f" and the messages' "%3.3f" all come here; their widths of 1 and 3 never pad, since
// a number with two or three decimals is at least four characters long.
std::string FixedDecimals(double x, int decimals);

// A statistic of the reports (t, z, its limits, a prediction): FixedDecimals while |x| is
// below 1e15; from there on, where a double holds no decimals and "%.3f" would write up to
// 309 digits of which 17 mean anything, the same number of decimals in exponent form, in
// the user's locale as well: 1.907e+303.
std::string StatisticDecimals(double x, int decimals);

// "%1.6g" with "." as the decimal point whatever the locale (the entries accept only "."),
// the exponent written as E, no plus sign and no leading zeros: 1234567 -> "1.23457E6",
// 0.00001 -> "1E-5".
std::string FormatStoredValue(double value);

// The shortest text that reads back to the same double, always with "." ("20", "-1.952",
// "3.2930212683985925", "1e-300").
std::string RoundTripNumber(double x);
