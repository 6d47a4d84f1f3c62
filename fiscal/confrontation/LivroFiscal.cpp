#include "fiscal/confrontation/LivroFiscal.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QVariantList>

#include <algorithm>

namespace kv::fiscal {

namespace {

// A month's book is a few megabytes; anything far larger is not one.
constexpr qint64 kTamanhoMaximo = 64 * 1024 * 1024;
// The most numbers one RTF record may cover: a month of one series' coupons.
// A wider range is a misread number, and each number of it would be a node.
constexpr int kFaixaMaxima = 10000;

// Columns a to b (1-based, inclusive) of a line; whatever of them exists.
QByteArray Colunas(const QByteArray &linha, int a, int b)
{
    // QByteArray::mid clips at the end: on a 50-byte line, columns 40 to 72 give the last 11 bytes
    // and columns 60 on give an empty array.
    return linha.mid(a - 1, b - a + 1);
}

QString Texto(const QByteArray &linha, int a, int b)
{
    return kv::cp1252ParaTexto(Colunas(linha, a, b));
}

QString Aparado(const QByteArray &linha, int a, int b)
{
    return Texto(linha, a, b).trimmed();
}

// Whole numbers of the period lines: a wrong one stops the run.
int InteiroEstrito(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return n;
}

QString TextoPeriodo(const QDate &d, bool fim)
{
    // The bounds cover whole days, so a between on a timestamp takes the month's last day up to
    // its final second.
    return d.toString(QStringLiteral("yyyy-MM-dd")) + (fim ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
}

} // namespace

void PeriodoLivro::DefineMes(int mes, int ano)
{
    // An impossible month or year gives an invalid date and stops the run; the end is the day
    // before the next month's first, so month 2 of a leap year ends on day 29.
    inicio = QDate(ano, mes, 1);
    if (!inicio.isValid())
        throw kv::EConvertError(QStringLiteral("'%1/%2' is not a valid date").arg(mes).arg(ano));
    fim = inicio.addMonths(1).addDays(-1);
}

Decimal ValorLivro(const QString &texto)
{
    // Dots are dropped before parsing, so "1.234,56" reaches LeNumeroDigitado as "1234,56"; empty
    // or unparsable text yields a default Decimal instead of failing.
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    Decimal d;
    if (t.isEmpty() || !kv::LeNumeroDigitado(t, &d))
        return Decimal();
    return d;
}

Decimal AliquotaLivro(const QString &texto)
{
    // Unlike ValorLivro the dot becomes a comma, so a rate written "18.00" reaches the parser as
    // "18,00".
    QString t = texto.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    Decimal d;
    if (t.isEmpty() || !kv::LeNumeroDigitado(t, &d))
        return Decimal();
    return d;
}

int InteiroLivro(const QString &texto)
{
    // Only leading spaces, one optional sign and ASCII digits are accepted, anything else giving 0
    // instead of an error: " 0123" gives 123, while "12a", "12 ", "-" and a number beyond int give
    // 0; QChar::isDigit also takes other scripts' digits, hence the test above 127.
    int i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char(' '))
        ++i;
    const QString resto = texto.mid(i);
    const int sinal = resto.startsWith(QLatin1Char('-')) || resto.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (resto.size() == sinal)
        return 0;
    for (int j = sinal; j < resto.size(); ++j)
        if (!resto[j].isDigit() || resto[j].unicode() > 127)
            return 0;
    bool ok = false;
    const int n = resto.toInt(&ok);
    return ok ? n : 0;
}

QString DocumentoLivro(const QString &texto)
{
    // Keeps only digits, strips leading zeros and pads to 11, or to 14 when more than 11 remain:
    // "00.123.456/0001-90" becomes "123456000190" and then "00123456000190". Text without any
    // digit throws and ends the read.
    const QString digitos = SoDigitos(texto);
    if (digitos.isEmpty())
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    const QString semZeros = TiraZerosEsquerda(digitos);
    return semZeros.rightJustified(semZeros.size() > 11 ? 14 : 11, QLatin1Char('0'));
}

std::vector<QByteArray> LinhasLivro(const QString &arquivo)
{
    QFile f(arquivo);
    // An empty name, a file that cannot be opened or one over kTamanhoMaximo throws before
    // anything is read.
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw kv::BaseException(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(arquivo));
    if (f.size() > kTamanhoMaximo)
        throw kv::BaseException(QStringLiteral("O arquivo \"%1\" é grande demais para um livro fiscal.").arg(arquivo));
    const QByteArray tudo = f.readAll();
    std::vector<QByteArray> linhas;
    qsizetype inicio = 0;
    while (inicio < tudo.size()) {
        // One CR before each LF is dropped, so "a\r\nb\n" gives "a" and "b" with no empty last
        // line; empty lines inside are kept, so indexes stay line numbers.
        qsizetype fim = tudo.indexOf('\n', inicio);
        if (fim < 0)
            fim = tudo.size();
        QByteArray linha = tudo.mid(inicio, fim - inicio);
        if (linha.endsWith('\r'))
            linha.chop(1);
        linhas.push_back(linha);
        inicio = fim + 1;
    }
    return linhas;
}

LeitorLivro::LeitorLivro(ListaNos &lista, int empresa) : m_lista(lista), m_empresa(empresa) {}

void LeitorLivro::Mostra(int painel, const QString &texto) const
{
    if (Progresso)
        Progresso(painel, texto);
}

int LeitorLivro::ParceiroEntrada(int numero, const QString &serie, const QString &cnpj) const
{
    // An entry NF of this company dated in the month, by number, series and the book's document; a
    // result of 0 falls back to freight documents with the same number, series, month and supplier
    // document, and 0 stays when neither matches.
    const QString inicio = TextoPeriodo(Periodo.inicio, false);
    const QString fim = TextoPeriodo(Periodo.fim, true);
    // The book's document is the ending of the stored one.
    int parceiro = RetornaValor(QStringLiteral(
                                    "select nfparcod from par join nf on parcnpjcpf like '%' || :0 and nfparcod=parcod "
                                    "and nfnum=:1 and nfserie=:2 "
                                    "and (nfdlan between cast(:3 as timestamp) and cast(:4 as timestamp)) "
                                    "and nfempparcod=:5 "
                                    "join opnf on opnfnat='E' and opnfesp='NF' and opnfcod=nfopnfcod limit 1"),
                                QVariantList{cnpj, numero, serie, inicio, fim, m_empresa})
                       .toInt();
    if (parceiro == 0)
        parceiro = RetornaValor(QStringLiteral(
                                    "select parcod from cfrete join par on cfrete_conhecimento=:0 and cfrete_serie=:1 "
                                    "and (cfrete_dlan between cast(:2 as timestamp) and cast(:3 as timestamp)) "
                                    "and cfrete_fornecedor_cod=parcod and parcnpjcpf like '%' || :4 limit 1"),
                                QVariantList{numero, serie, inicio, fim, cnpj})
                       .toInt();
    return parceiro;
}

void LeitorLivro::ParceiroSaida(int numero, const QString &serie, int &parceiro, QString &cnpj) const
{
    // An exit NF of this company in the month, by number and series only; the CNPJ comes from the
    // partner record, not from the book.
    auto q = AbreConsulta(QStringLiteral("select nfparcod,parcnpjcpf from par join nf on nfparcod=parcod "
                                         "and nfnum=:0 and nfserie=:1 "
                                         "and (nfdlan between cast(:2 as timestamp) and cast(:3 as timestamp)) "
                                         "and nfempparcod=:4 "
                                         "join opnf on opnfnat='S' and opnfesp='NF' and opnfcod=nfopnfcod limit 1"),
                          QVariantList{numero, serie, TextoPeriodo(Periodo.inicio, false),
                                       TextoPeriodo(Periodo.fim, true), m_empresa});
    // Without a row the partner is 0 and the CNPJ empty, and callers still add the node with them.
    parceiro = q->IsEmpty() ? 0 : q->Fields()[0]->AsInteger();
    cnpj = q->IsEmpty() ? QString() : q->Fields()[1]->AsString();
}

void LeitorLivro::LeDetalhes(const std::vector<QByteArray> &linhas, size_t &i, NoConfronto &no)
{
    // `i` is the index of the line to handle (the record line first).
    while (i < linhas.size()) {
        // Each line is consumed before its test, so the closing "OBSERVACAO" or dashed line is
        // used up; the first pass sees the record line itself, whose column 93 may already hold a
        // type.
        const QByteArray linha = linhas[i++];
        const QByteArray inicio = linha.left(10).toUpper();
        if (inicio == "OBSERVACAO" || inicio == "----------")
            return;
        // Type 1 carries base, rate and ICMS, 2 the exempt value, 3 the other value; lines without
        // a type are skipped, and a repeated type overwrites the earlier one.
        const int tipo = linha.size() >= 93 ? InteiroLivro(Aparado(linha, 93, 93)) : 0;
        if (tipo < 1 || tipo > 3)
            continue;
        // The values follow on the same line when it goes on, else on the next.
        QByteArray valores = linha;
        int o = 94;
        // Values on the same line shift by 94, so the base at 97 to 111 is read from 191 to 205; a
        // line of 94 bytes or fewer takes the next line, consumed here, at the plain columns.
        if (linha.size() <= 94) {
            o = 0;
            valores = i < linhas.size() ? linhas[i++] : QByteArray();
        }
        switch (tipo) {
        case 1:
            no.base = ValorLivro(Aparado(valores, o + 97, o + 111));
            no.aliquota = AliquotaLivro(Aparado(valores, o + 112, o + 118));
            no.icms = ValorLivro(Aparado(valores, o + 118, o + 131));
            break;
        case 2:
            no.isento = ValorLivro(Aparado(valores, o + 97, o + 111));
            break;
        case 3:
            no.outros = ValorLivro(Aparado(valores, o + 97, o + 111));
            break;
        }
    }
}

void LeitorLivro::LeArquivoEntradas(const QString &arquivo)
{
    const std::vector<QByteArray> linhas = LinhasLivro(arquivo);
    size_t i = 0;
    QByteArray ultima;
    bool lida = false;
    while (i < linhas.size()) {
        // The end marker is checked on the line read last, which may be one
        // the detail lines consumed.
        if (lida && Colunas(ultima, 25, 40) == "TOTAL DO PERIODO")
            break;
        const QByteArray linha = linhas[i];
        ultima = linha;
        lida = true;
        // Month in columns 56 to 57 and a two-digit year in 59 to 60, read as "20" followed by it;
        // non-numeric text there throws.
        if (!Periodo.Valido() && Colunas(linha, 1, 5) == "FOLHA")
            Periodo.DefineMes(InteiroEstrito(Texto(linha, 56, 57)),
                              InteiroEstrito(QStringLiteral("20") + Texto(linha, 59, 60)));
        // Only lines starting with a digit are records; every other line is skipped singly.
        if (linha.isEmpty() || linha[0] < '0' || linha[0] > '9' || Colunas(linha, 25, 40) == "TOTAL DO PERIODO") {
            ++i;
            continue;
        }
        NoConfronto no;
        no.serie = Aparado(linha, 20, 23);
        no.numero = InteiroLivro(Aparado(linha, 24, 29));
        no.cnpj = DocumentoLivro(Aparado(linha, 40, 55));
        no.cfop = InteiroLivro(Aparado(linha, 78, 86));
        no.valor = linha.size() >= 72 ? ValorLivro(Texto(linha, 63, 72)) : Decimal();
        no.empresa = m_empresa;
        // i still points at the record line, which LeDetalhes reads first; it comes back with i
        // past the closing line.
        LeDetalhes(linhas, i, no);
        // The end-marker test must see the last line consumed, which LeDetalhes does not record.
        ultima = linhas[i - 1];
        if (!Periodo.Valido())
            continue;  // without a month no invoice can be matched; the run stops after reading
        no.parceiro = ParceiroEntrada(no.numero, no.serie, no.cnpj);
        m_lista.AdicionaNo(no);
    }
}

void LeitorLivro::LeArquivoSaidas(const QString &arquivo)
{
    const std::vector<QByteArray> linhas = LinhasLivro(arquivo);
    QByteArray ultima;
    bool lida = false;
    for (const QByteArray &linha : linhas) {
        if (lida && Colunas(ultima, 25, 40) == "TOTAL DO PERIODO")
            break;
        ultima = linha;
        lida = true;
        // Same header as the entry book, shifted: month in columns 60 to 61, year in 63 to 64.
        if (!Periodo.Valido() && Colunas(linha, 1, 5) == "FOLHA")
            Periodo.DefineMes(InteiroEstrito(Texto(linha, 60, 61)),
                              InteiroEstrito(QStringLiteral("20") + Texto(linha, 63, 64)));
        if (Colunas(linha, 1, 5) != "NF   ")
            continue;
        const int n = int(linha.size());
        NoConfronto no;
        no.serie = Aparado(linha, 6, 9);
        no.numero = InteiroLivro(Texto(linha, 10, 15));
        // Each field is read only when the line reaches it, so a short line leaves its later
        // fields at their defaults.
        if (n >= 72)
            no.valor = ValorLivro(Texto(linha, 57, 72));
        if (n >= 86)
            no.cfop = InteiroLivro(Aparado(linha, 74, 86));
        if (n >= 108)
            no.base = ValorLivro(Texto(linha, 93, 108));
        if (n >= 115)
            no.aliquota = ValorLivro(Texto(linha, 109, 115));
        if (n >= 129)
            no.icms = ValorLivro(Texto(linha, 116, 130));
        if (n >= 140)
            no.isento = ValorLivro(Texto(linha, 131, 145));
        // A line too short for the other value derives it when there is a rate, the base is below
        // the accounting value and base plus exempt differ from it: value 100, base 80, exempt 0
        // give other 20, but exempt 20 leaves it unset.
        if (n >= 160)
            no.outros = ValorLivro(Texto(linha, 146, 161));
        else if (no.aliquota > Decimal() && no.base < no.valor && no.base + no.isento != no.valor)
            no.outros = no.valor - no.base;
        no.empresa = m_empresa;
        if (!Periodo.Valido())
            continue;
        ParceiroSaida(no.numero, no.serie, no.parceiro, no.cnpj);
        m_lista.AdicionaNo(no);
    }
}

char LeitorLivro::ClassificaRegistro(const Celulas &c) const
{
    auto cfop = [](const QString &celula) {
        return ExisteRegistro(QStringLiteral("select cfopcod from cfop where cfopcod=:0"), InteiroLivro(celula));
    };
    const QString cancelada = QStringLiteral("***CANCELADA***");
    // c.conta is one more than the cells read after the "NF"/"CF" line. Later tests override
    // earlier ones, and slot 5 is queried as a CFOP only when conta is 11; 0 means no shape fits.
    char forma = 0;
    const bool cfop6 = cfop(c.slot[6]);
    if (cfop6 && c.conta == 10)
        forma = 'A';
    if (cfop6 && c.conta == 8)
        forma = 'B';
    if (c.slot[5] == cancelada)
        forma = 'C';
    if (c.slot[6] == cancelada)
        forma = 'D';
    if (c.conta == 11 && cfop(c.slot[5]))
        forma = 'E';
    return forma;
}

void LeitorLivro::LeArquivoSaidasRTF(const QString &arquivo)
{
    Mostra(1, QStringLiteral("Lendo Arquivo..."));
    const std::vector<QByteArray> linhas = LinhasLivro(arquivo);
    // The month stands on line 36 (the last line of a shorter file).
    const size_t linhaPeriodo = std::min<size_t>(36, linhas.size());
    // Column 3 must hold the '/' between the month in columns 1 to 2 and the four-digit year in 4
    // to 7; otherwise the user is told and the read ends with no month set.
    if (linhaPeriodo == 0 || linhas[linhaPeriodo - 1].size() < 3 || linhas[linhaPeriodo - 1][2] != '/') {
        Mensagem(QStringLiteral("Periodo Não Encontrado."), 4);
        return;
    }
    {
        const QByteArray &p = linhas[linhaPeriodo - 1];
        Periodo.DefineMes(InteiroEstrito(Texto(p, 1, 2)), InteiroEstrito(Texto(p, 4, 7)));
    }
    // The first cell only loses its accents; later cells also lose dots and surrounding spaces, so
    // "1.234,56" is stored as "1234,56".
    auto limpa = [](const QByteArray &linha, bool primeira) {
        QString t = RemoveAcentos(kv::cp1252ParaTexto(linha));
        if (primeira)
            return t;
        t.remove(QLatin1Char('.'));
        return t.trimmed();
    };
    size_t i = linhaPeriodo;
    QByteArray ultima = linhas[linhaPeriodo - 1];
    // ultima is the last line consumed by either loop, so a "TOTAL GERAL" met among the cells also
    // ends the book.
    while (i < linhas.size() && ultima.left(11) != "TOTAL GERAL") {
        const QByteArray inicio = linhas[i++];
        ultima = inicio;
        if (inicio != "NF" && inicio != "CF")
            continue;
        // Past the record line, i equals that line's 1-based number, used in the range error.
        const size_t linhaRegistro = i;
        Celulas c;
        c.slot[0] = kv::cp1252ParaTexto(inicio.left(2));
        int k = 1;
        while (i < linhas.size()) {
            const QByteArray linha = linhas[i++];
            ultima = linha;
            // At most ten cells are kept, and the line that stops the record is consumed with
            // them.
            if (linha == "0001" || linha.left(10) == "----------" || linha == "A transportar"
                || linha.left(11) == "TOTAL GERAL" || k > 10)
                break;
            c.slot[k] = limpa(linha, k == 1);
            ++k;
        }
        c.conta = k;
        // Unread slots hold ".#.", which InteiroLivro reads as 0.
        for (; k <= 10; ++k)
            c.slot[k] = QStringLiteral(".#.");

        const char forma = ClassificaRegistro(c);
        // A record of unknown shape is reported and skipped; reading goes on.
        if (forma == 0) {
            Mensagem(QStringLiteral("Caso não tratado!"), 4);
            continue;
        }
        // Slot numbers of each field by shape; -1 a zero or empty constant.
        struct Mapa {
            int serie, faixa, dia, uf, cfop, valor, base, aliquota, icms, isento, outros;
        };
        static const Mapa mapas[] = {
            {1, 2, 3, 4, 6, 5, 7, 8, 9, -1, -1},          // A (other derived)
            {1, 2, 3, 4, 6, 5, -1, -1, -1, -1, 7},        // B
            {-1, 1, 2, 3, 4, -1, -1, -1, -1, -1, -1},     // C
            {1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1},      // D
            {1, 2, 3, 4, 5, -1, 6, 7, 8, 9, 10},          // E
        };
        // forma runs from 'A' to 'E', so forma - 'A' picks the row: shape C uses row 2.
        const Mapa &m = mapas[forma - 'A'];
        auto texto = [&c](int slot) { return slot < 0 ? QString() : c.slot[slot]; };
        auto valor = [&](int slot) { return slot < 0 ? Decimal() : ValorLivro(c.slot[slot]); };
        NoConfronto no;
        no.serie = texto(m.serie).trimmed();
        no.dia = InteiroLivro(texto(m.dia));
        no.uf = texto(m.uf);
        no.cfop = InteiroLivro(texto(m.cfop));
        no.valor = valor(m.valor);
        no.base = valor(m.base);
        no.aliquota = valor(m.aliquota);
        no.icms = valor(m.icms);
        no.isento = valor(m.isento);
        no.outros = valor(m.outros);
        // Shape A has no other cell: it is the accounting value less the base when there is a rate
        // and the base falls short.
        if (forma == 'A')
            no.outros = (no.aliquota > Decimal() && no.base < no.valor) ? no.valor - no.base : Decimal();
        if (forma == 'C' || forma == 'D')
            no.status = QStringLiteral("EX");
        no.empresa = m_empresa;
        const QString faixa = texto(m.faixa);
        // The range cell holds the first number in characters 0 to 5 and the last in 7 to 12:
        // "000101-000150" gives 101 to 150, that is 50 nodes with the record's full values each. A
        // last number below the first adds none.
        const int primeiro = InteiroLivro(faixa.mid(0, 6));
        const int ultimo = InteiroLivro(faixa.mid(7, 6));
        // Counted in 64 bits so an extreme pair cannot overflow; a wider range throws and ends the
        // read, leaving earlier records in the list.
        if (qint64(ultimo) - primeiro + 1 > kFaixaMaxima)
            throw kv::BaseException(
                QStringLiteral("O registro da linha %1 do livro cobre as notas %2 a %3, mais de %4 números: confira "
                               "o arquivo. Nada foi confrontado.")
                    .arg(linhaRegistro)
                    .arg(primeiro)
                    .arg(ultimo)
                    .arg(kFaixaMaxima));
        // The partner is looked up once, by the first number, and shared by the whole range.
        ParceiroSaida(primeiro, no.serie, no.parceiro, no.cnpj);
        for (int numero = primeiro; numero <= ultimo; ++numero) {
            no.numero = numero;
            Mostra(2, QString::number(numero));
            m_lista.AdicionaNo(no);
        }
    }
}

} // namespace kv::fiscal
