#pragma once
// MD5 of a file, the digest eCTD backbones state for their documents.

#include <QString>

// Lower-case hexadecimal MD5 of the file, read in one streaming pass. Returns an empty string when
// the file cannot be opened or read; error (when given) then receives the reason, and errorNumber
// the system's error number (ENOENT when there is no such file; 0 for something not a file).
QString ComputeFileMD5(const QString& fileName, QString* error = nullptr, int* errorNumber = nullptr);
