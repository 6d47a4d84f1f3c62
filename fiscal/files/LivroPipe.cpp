/*
 * Formats the fields of the pipe books and writes their lines through ArquivoFixo, keeping a tally
 * of lines per register in first-seen order. Grava and GravaEncerramento count a line and then
 * write it; GravaSemContar only writes, for lines counted ahead. A hash from register code to
 * tally position makes each count one lookup. GravaBlocosFinais closes a book with blocks H, 8 and
 * 9, and block 9 is built from the tally, so it must come after every other line and before Fecha.
 */
#include "fiscal/files/LivroPipe.h"

namespace kv::fiscal {

QString ValorPipe(const kv::Decimal &valor)
{
    // Half-even rounding to two places: 2.345 gives 2.34, while 2.355 gives 2.36.
    return valor.round(2, kv::Rounding::HalfEven).format(u"0.00");
}

QString QtdePipe(const kv::Decimal &valor, int casas)
{
    // The pattern is "0." plus casas zeros: casas 3 gives "0.000", so 1.23456 becomes 1.235.
    return valor.round(casas, kv::Rounding::HalfEven).format(QStringLiteral("0.") + QString(casas, QLatin1Char('0')));
}

QString DataPipe(const QDate &data)
{
    return data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QString Codigo10Pipe(const LocalCampo &onde, const QString &campo, const QString &codigo)
{
    return CampoDigitosNoLeiaute(onde, campo, codigo, 10);
}

QString DocumentoParticipante(const QString &codigo)
{
    return QStringLiteral("participante ") + codigo.trimmed();
}

QString DocumentoProduto(const QString &codigo)
{
    return QStringLiteral("produto ") + codigo.trimmed();
}

QString LivroPipe::Campo(const QString &valor)
{
    QString campo = valor;
    for (QChar &c : campo)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return campo + QLatin1Char('|');
}

LivroPipe::LivroPipe(const QString &caminho) : m_arquivo(caminho) {}

LivroPipe::~LivroPipe() = default;

void LivroPipe::Avisa(const QString &texto) const
{
    if (Progresso)
        Progresso(texto);
}

void LivroPipe::ContaRegistro(const QString &bloco, const QString &registro)
{
    // A register already in the tally only grows its count; its position stays where it was first
    // seen.
    const auto i = m_indice.constFind(registro);
    if (i != m_indice.constEnd()) {
        ++m_tally[*i].Quantidade;
        return;
    }
    // The new entry's index is the tally size before the append, so the index and the list stay in
    // step.
    m_indice.insert(registro, m_tally.size());
    m_tally.append(TLista{bloco, registro, 1});
}

int LivroPipe::QtdRegistrosBloco(const QString &bloco) const
{
    int n = 0;
    for (const TLista &l : m_tally)
        if (l.Bloco == bloco)
            n += l.Quantidade;
    return n;
}

int LivroPipe::QtdRegistrosArquivo() const
{
    int n = 0;
    for (const TLista &l : m_tally)
        n += l.Quantidade;
    return n;
}

void LivroPipe::GravaSemContar(const QStringList &campos)
{
    // A leading bar, then each field with its closing bar: {"0005", "X"} gives "|0005|X|".
    QString linha = QStringLiteral("|");
    for (const QString &c : campos)
        linha += Campo(c);
    m_arquivo.Linha(linha);
}

void LivroPipe::Grava(const QString &bloco, const QStringList &campos)
{
    // The register is the first field; an empty list counts under the empty code.
    ContaRegistro(bloco, campos.value(0));
    GravaSemContar(campos);
}

void LivroPipe::GravaEncerramento(const QString &bloco, const QString &registro)
{
    ContaRegistro(bloco, registro);
    // Counting first makes the closing line include itself: H001, H020 and H990 give H990 the
    // value 3.
    GravaSemContar({registro, QString::number(QtdRegistrosBloco(bloco))});
}

void LivroPipe::GravaRegistros9900()
{
    // Registers first counted during the loop are not listed: only 9900
    // itself grows here, and its entry is already in the tally.
    const qsizetype n = m_tally.size();
    for (qsizetype i = 0; i < n; ++i) {
        ContaRegistro(QStringLiteral("9"), QStringLiteral("9900"));
        GravaSemContar({QStringLiteral("9900"), m_tally[i].Registro, QString::number(m_tally[i].Quantidade)});
    }
}

void LivroPipe::GravaBlocosFinais(const QDate &fim)
{
    const QString h = QStringLiteral("H"), oito = QStringLiteral("8"), nove = QStringLiteral("9");
    Avisa(QStringLiteral("REGISTRO H001: ABERTURA DO BLOCO H"));
    Grava(h, {QStringLiteral("H001"), QStringLiteral("1")});
    Avisa(QStringLiteral("REGISTRO H020: TOTAIS DO INVENTÁRIO"));
    Grava(h, {QStringLiteral("H020"), DataPipe(fim), ValorPipe(0)});
    Avisa(QStringLiteral("REGISTRO H990: ENCERRAMENTO DO BLOCO H"));
    GravaEncerramento(h, QStringLiteral("H990"));

    Avisa(QStringLiteral("REGISTRO 8001: ABERTURA DO BLOCO 8 - REGISTROS DO DISTRITO FEDERAL"));
    Grava(oito, {QStringLiteral("8001"), QStringLiteral("1"), QStringLiteral("DF")});
    Avisa(QStringLiteral("REGISTRO 8990: ENCERRAMENTO DO BLOCO 8"));
    GravaEncerramento(oito, QStringLiteral("8990"));

    Avisa(QStringLiteral("REGISTRO 9001: ABERTURA DO BLOCO 9"));
    Grava(nove, {QStringLiteral("9001"), QStringLiteral("0")});
    // The two 9900 lines of 9990 and 9999, written after the loop.
    ContaRegistro(nove, QStringLiteral("9900"));
    ContaRegistro(nove, QStringLiteral("9900"));
    Avisa(QStringLiteral("REGISTRO 9900: REGISTROS DO ARQUIVO"));
    GravaRegistros9900();
    GravaSemContar({QStringLiteral("9900"), QStringLiteral("9990"), QStringLiteral("1")});
    ContaRegistro(nove, QStringLiteral("9990"));
    GravaSemContar({QStringLiteral("9900"), QStringLiteral("9999"), QStringLiteral("1")});
    // The 9990 entry stands for the 9990 line and the 9999 line.
    ContaRegistro(nove, QStringLiteral("9990"));
    Avisa(QStringLiteral("REGISTRO 9990: ENCERRAMENTO DO BLOCO 9"));
    // Example: with 10 registers at the loop's start, 9900 ends at 12 (10 plus the two lines after
    // the loop), 9001 at 1 and 9990 at 2, so 9990 states 15.
    GravaSemContar({QStringLiteral("9990"), QString::number(QtdRegistrosBloco(nove))});
    Avisa(QStringLiteral("REGISTRO 9999: ENCERRAMENTO DO ARQUIVO DIGITAL"));
    GravaSemContar({QStringLiteral("9999"), QString::number(QtdRegistrosArquivo())});
}

void LivroPipe::Fecha()
{
    m_arquivo.Fecha();
}

} // namespace kv::fiscal
