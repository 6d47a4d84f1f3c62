#pragma once
// The pipe-delimited fiscal books (the electronic fiscal book and the book of
// the accounting environment): every line is a bar followed by each field and
// a bar, in Windows-1252 with CR LF. Each line is counted in the register
// tally right before it is written; block 9 is built from that tally, so its
// counts always match the lines the file really holds.

#include "fiscal/files/CamposFixos.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv::fiscal {

// One register of the tally: its block, its code and how many lines it has.
struct TLista {
    QString Bloco;
    QString Registro;
    int Quantidade = 0;
};

// The field formats of the pipe books.
// Amounts and rates: "0.00" with the decimal comma, no thousands separator.
QString ValorPipe(const kv::Decimal &valor);
// Quantities and unit prices: "0.000", or with `casas` decimals.
QString QtdePipe(const kv::Decimal &valor, int casas = 3);
// ddmmyyyy; an invalid date gives the empty field.
QString DataPipe(const QDate &data);
// A code of a fixed number of digits (a CEP, an IBGE code, a participant or
// item code) goes through CampoDigitosNoLeiaute: its digits in zeros n, and
// a longer code stops the run naming the record, the document and the
// field, as in the fixed-width files, instead of growing its field.
// The participant and item codes of both books, of 10 digits.
QString Codigo10Pipe(const LocalCampo &onde, const QString &campo, const QString &codigo);
// The documents the books' messages name: "participante 9", "produto 501".
QString DocumentoParticipante(const QString &codigo);
QString DocumentoProduto(const QString &codigo);

class LivroPipe
{
public:
    // Opens (replacing) the file; raises when it cannot be created.
    explicit LivroPipe(const QString &caminho);
    ~LivroPipe();
    LivroPipe(const LivroPipe &) = delete;
    LivroPipe &operator=(const LivroPipe &) = delete;

    // Each progress line of the run ("REGISTRO 0000: ...").
    std::function<void(const QString &)> Progresso;
    void Avisa(const QString &texto) const;

    // The field and its closing bar. A bar or a line break inside the value
    // would split the record: each becomes a blank.
    static QString Campo(const QString &valor);

    // One more line of the register; a register seen for the first time goes
    // to the end of the tally.
    void ContaRegistro(const QString &bloco, const QString &registro);
    int QtdRegistrosBloco(const QString &bloco) const;
    int QtdRegistrosArquivo() const;
    const QList<TLista> &Registros() const { return m_tally; }

    // Counts the line under its block and register (the first field), then
    // writes it.
    void Grava(const QString &bloco, const QStringList &campos);
    // Writes a line that was counted ahead (block 9's own lines).
    void GravaSemContar(const QStringList &campos);
    // The closing line of a block: counts it, then states the block's lines.
    void GravaEncerramento(const QString &bloco, const QString &registro);

    // One 9900 line per register the tally holds when it starts, in tally
    // order, each counted right before it is written.
    void GravaRegistros9900();
    // Blocks H (inventory with a zero total on the last day of the period),
    // 8 (opened and closed) and 9 (the register counts and the file's
    // total), written alike by both books.
    void GravaBlocosFinais(const QDate &fim);

    void Fecha();

private:
    ArquivoFixo m_arquivo;
    QList<TLista> m_tally;
    QHash<QString, qsizetype> m_indice;
};

} // namespace kv::fiscal
