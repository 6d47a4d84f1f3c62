#pragma once
// Downloads an address into a file.

#include <QString>

// True when the address was read whole and written to the file; every
// failure (address, network, server status, file) gives False.
bool BaixaArquivoURL(const QString &endereco, const QString &arquivo);
