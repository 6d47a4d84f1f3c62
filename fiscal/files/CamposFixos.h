#pragma once
// The output file of the fiscal files: written line by line in Windows-1252
// with CR LF. The fields of the fixed-width ones and their checked writer
// are in core/CamposFixos.h.

#include "core/CamposFixos.h"

#include <QSaveFile>
#include <QString>

namespace kv::fiscal {

// An invoice as the messages of the fixed-width files name it: "nota fiscal
// 123 série 1".
QString DocumentoNotaFiscal(const QString &numero, const QString &serie);

// An output file of lines, fixed-width or pipe-delimited. The lines go to a
// temporary file beside it, which Fecha puts in the file's place: a run that
// stops half-way leaves no half-written file under the name of a whole one
// (an earlier file of that name stays as it was). A failure to open or write
// raises Exception with the file's name.
class ArquivoFixo
{
public:
    explicit ArquivoFixo(const QString &caminho);
    ~ArquivoFixo();
    ArquivoFixo(const ArquivoFixo &) = delete;
    ArquivoFixo &operator=(const ArquivoFixo &) = delete;

    // One line, converted to Windows-1252 and ended by CR LF.
    void Linha(const QString &linha);
    // Puts the file in place; raises when it cannot. Without it (a run that
    // raised) the temporary file is dropped.
    void Fecha();
    QString Caminho() const { return m_arquivo.fileName(); }

private:
    QSaveFile m_arquivo;
};

} // namespace kv::fiscal
