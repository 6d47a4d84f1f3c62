// What the driver base answers for each operation a driver does not
// override: constant readers, the unsupported-operation error, table
// loading and lookups, tax-rate resolution, report copies with pauses,
// composed non-fiscal operations, state correction, line-by-line printing,
// code pages, tags and the reduction Z data read from the readers.
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TRURoECFClass.h"
#include "ecf/base/TextoECF.h"
#include "platform/util/PaginasCodigo.h"

#include <QFileInfo>

namespace {

// Accented Latin letters to plain ones, as printers without a code page
// take them.
QChar semAcento(QChar c)
{
    // Only code points 0xC0 to 0xFF go through the table. ASCII and every character above 0xFF
    // come back unchanged, so text outside Latin-1 is never altered here.
    const char16_t u = c.unicode();
    if (u < 0xC0 || u > 0xFF)
        return c;
    static const char tabela[] = "AAAAAAACEEEEIIII"  // C0-CF
                                 "DNOOOOOxOUUUUYbB"  // D0-DF (Ø is 0, below)
                                 "aaaaaaaceeeeiiii"  // E0-EF
                                 "onooooo/ouuuuyby";  // F0-FF (ð o, ø 0, below)
    // These two code points are answered before the table lookup, so the table entries at their
    // positions are never read.
    if (u == 0xD8 || u == 0xF8)
        return QLatin1Char('0');
    // The index is the offset from 0xC0, from 0 to 63, matching the 64 characters of the four
    // 16-character rows. For example, 0xE9 reads index 41, which is position 9 of the E0-EF row.
    return QLatin1Char(tabela[u - 0xC0]);
}

// Each QChar is mapped in place, so the result has the same length as the input. achaDescricao
// relies on this when it cuts a candidate to the searched length before normalising.
QString semAcentos(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        c = semAcento(c);
    return r;
}

// Only trailing whitespace is removed and leading blanks are kept, so " DINHEIRO" and "DINHEIRO"
// still differ. An all-blank or empty text gives an empty string.
QString aparaDireita(const QString &texto)
{
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1).isSpace())
        --fim;
    return texto.left(fim);
}

// The description rule of the payment-form, report and receipt lookups.
template <class Lista>
auto achaDescricao(Lista *lista, const QString &descricao, bool exata, bool ignorarCase, bool ignorarAcentos)
    -> decltype(lista->Objects(0))
{
    // The same normalisation runs on the searched text and on every candidate: accents are removed
    // first, then the text is upper-cased. Both sides are therefore compared under identical
    // rules.
    const auto normaliza = [&](QString t) {
        if (ignorarAcentos)
            t = semAcentos(t);
        if (ignorarCase)
            t = t.toUpper();
        return t;
    };
    // Trailing blanks in the argument are dropped before normalising, so "DINHEIRO  " searches for
    // "DINHEIRO".
    const QString procurada = normaliza(aparaDireita(descricao));
    // Every description starts with nothing: an empty text finds none.
    if (procurada.isEmpty())
        return nullptr;
    // The list is scanned in order and the first match wins. A later entry with the same
    // description is never returned.
    for (int i = 0; i < lista->Count(); ++i) {
        QString d = aparaDireita(lista->Objects(i)->Descricao);
        // In prefix mode each candidate is cut to the searched length before comparing. With
        // procurada "CART" (4 characters), the candidate "CARTAO" becomes "CART" and matches. A
        // candidate shorter than the search can never match.
        if (!exata)
            d = d.left(procurada.size());
        if (normaliza(d) == procurada)
            return lista->Objects(i);
    }
    return nullptr;
}

// The whole Indice is compared, with no trimming and case-sensitive by default. The first match in
// list order is returned, and null is returned for an empty list or no match.
template <class Lista>
auto achaIndice(Lista *lista, const QString &indice, Qt::CaseSensitivity caixa = Qt::CaseSensitive)
    -> decltype(lista->Objects(0))
{
    for (int i = 0; i < lista->Count(); ++i)
        if (QString::compare(lista->Objects(i)->Indice, indice, caixa) == 0)
            return lista->Objects(i);
    return nullptr;
}

// TStrings' whole text: every line followed by a line break.
QString textoDasLinhas(const QStringList &linhas)
{
    // Every line, including the last, gets CR LF, so an empty list gives an empty string and a
    // single line ends with a break.
    QString t;
    for (const QString &l : linhas)
        t += l + QStringLiteral("\r\n");
    return t;
}

// A counter read as text: 0 for a text that is not a number.
int contadorDe(const QString &texto)
{
    // The text is trimmed and parsed as a base-10 int. For example, " 0042 " gives 42, while "",
    // "12A" or a value beyond int range all give 0.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// One character of the daily file name: 0-9, then A to Z, Z above 35.
QChar caractereCat52(int n)
{
    // Values 0 to 9 give digits, 10 gives 'A' and 35 gives 'Z', and anything above 35 stays 'Z'.
    // For example, day 31 gives 31-10=21, which is 'V'. Month 12 gives 'C'.
    if (n < 10)
        return QChar(u'0' + n);
    return n <= 35 ? QChar(u'A' + (n - 10)) : QChar(u'Z');
}

template <class F>
void ignorandoErro(F f)
{
    // Any exception thrown by f is caught and discarded, and the caller goes on with its next step
    // as if the call had finished.
    try {
        f();
    } catch (...) {
        // A failed read costs only its own field or section.
    }
}

} // namespace

// ---- Constant readers ----
QString TRURoECFClass::ModeloStr() { return fpModeloStr; }
// DataHora and DataMovimento both answer the current clock through agora(), not anything kept by a
// printer.
QDateTime TRURoECFClass::DataHora() { return agora(); }
// An empty string here becomes a counter of 0 once DadosReducaoZ passes it through contadorDe.
QString TRURoECFClass::NumCupom() { return QString(); }
// NumECF, NumLoja and NumCRO answer the fixed text "001", and NumCRZ answers "00000", which
// DataHoraSB parses as 0.
QString TRURoECFClass::NumECF() { return QStringLiteral("001"); }
QString TRURoECFClass::NumLoja() { return QStringLiteral("001"); }
QString TRURoECFClass::NumSerie() { return QString(); }
QString TRURoECFClass::NumSerieMFD() { return QString(); }
QString TRURoECFClass::NumVersao() { return QString(); }
// The money readers answer a default-constructed kv::Decimal. TotalNaoFiscal and
// SomaTotalizadoresNaoTributados start their sums from the same value.
kv::Decimal TRURoECFClass::Subtotal() { return {}; }
kv::Decimal TRURoECFClass::TotalPago() { return {}; }
QString TRURoECFClass::CNPJ() { return QString(); }
QString TRURoECFClass::IE() { return QString(); }
QString TRURoECFClass::IM() { return QString(); }
QString TRURoECFClass::Cliche() { return QString(); }
QString TRURoECFClass::UsuarioAtual() { return QString(); }
QString TRURoECFClass::SubModeloECF() { return QString(); }
QString TRURoECFClass::PAF() { return QString(); }
QDateTime TRURoECFClass::DataMovimento() { return agora(); }
QDateTime TRURoECFClass::DataHoraUltimaReducaoZ() { return QDateTime(); }
kv::Decimal TRURoECFClass::GrandeTotal() { return {}; }
QString TRURoECFClass::NumCRO() { return QStringLiteral("001"); }
QString TRURoECFClass::NumCCF() { return QString(); }
QString TRURoECFClass::NumGNF() { return QString(); }
QString TRURoECFClass::NumGRG() { return QString(); }
QString TRURoECFClass::NumCDC() { return QString(); }
QString TRURoECFClass::NumCFC() { return QString(); }
QString TRURoECFClass::NumGNFC() { return QString(); }
QString TRURoECFClass::NumCRZ() { return QStringLiteral("00000"); }
QString TRURoECFClass::NumCFD() { return QString(); }
QString TRURoECFClass::NumNCN() { return QString(); }
QString TRURoECFClass::NumCCDC() { return QString(); }
kv::Decimal TRURoECFClass::VendaBruta() { return {}; }
kv::Decimal TRURoECFClass::TotalTroco() { return {}; }
kv::Decimal TRURoECFClass::TotalAcrescimos() { return {}; }
kv::Decimal TRURoECFClass::TotalCancelamentos() { return {}; }
kv::Decimal TRURoECFClass::TotalCancelamentosEmAberto() { return {}; }
kv::Decimal TRURoECFClass::TotalDescontos() { return {}; }
kv::Decimal TRURoECFClass::TotalSubstituicaoTributaria() { return {}; }
kv::Decimal TRURoECFClass::TotalNaoTributado() { return {}; }
kv::Decimal TRURoECFClass::TotalIsencao() { return {}; }
kv::Decimal TRURoECFClass::TotalAcrescimosISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalCancelamentosISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalCancelamentosEmAbertoISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalDescontosISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalIsencaoISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalNaoTributadoISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalSubstituicaoTributariaISSQN() { return {}; }
kv::Decimal TRURoECFClass::TotalAcrescimosOPNF() { return {}; }
kv::Decimal TRURoECFClass::TotalCancelamentosOPNF() { return {}; }
kv::Decimal TRURoECFClass::TotalDescontosOPNF() { return {}; }
QString TRURoECFClass::NumCOOInicial() { return QString(); }
int TRURoECFClass::NumUltimoItem() { return 0; }
// The state is whatever fpEstado currently holds. No command is sent to read it.
TRURoECFEstado TRURoECFClass::Estado() { return fpEstado; }
bool TRURoECFClass::GavetaAberta() { return false; }
bool TRURoECFClass::PoucoPapel() { return false; }
bool TRURoECFClass::HorarioVerao() { return false; }
bool TRURoECFClass::Arredonda() { return false; }
// The base answers that a cheque is in position without checking anything.
bool TRURoECFClass::ChequePosicionado() { return true; }
quint8 TRURoECFClass::TipoUltimoDocumento() { return kTipoDocumentoNenhum; }
// Only the field is stored; nothing is sent to the printer.
void TRURoECFClass::SetDecimaisPreco(int valor) { fpDecimaisPreco = valor; }
void TRURoECFClass::SetDecimaisQtd(int valor) { fpDecimaisQtd = valor; }
void TRURoECFClass::IdentificaOperador(const QString &) {}
// With this empty answer, TraduzirTagBloco returns the content alone, with no opening or closing
// translation.
QString TRURoECFClass::TraduzirTag(const QString &) { return QString(); }

bool TRURoECFClass::PermiteISSQN()
{
    // ISSQN is allowed only when IM answers non-blank text, so with the base IM, which returns an
    // empty string, it is refused.
    return !IM().trimmed().isEmpty();
}

kv::Decimal TRURoECFClass::TotalNaoFiscal()
{
    // soma keeps whatever has been added so far. If reading or summing throws partway, the catch
    // returns that partial sum, possibly the starting value.
    kv::Decimal soma;
    try {
        // The totals are read first so that each receipt's Total is current before it is added.
        // The table itself is loaded on first use by GetComprovantesNaoFiscais.
        LerTotaisComprovanteNaoFiscal();
        TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
        for (int i = 0; i < lista->Count(); ++i)
            soma += lista->Objects(i)->Total;
    } catch (...) {
        // A printer that cannot read its receipts' totals answers what it has.
    }
    return soma;
}

QString TRURoECFClass::NumReducoesZRestantes()
{
    QStringList linhas;
    // Any error from LeituraXSerial is not caught here and reaches the caller.
    LeituraXSerial(linhas);
    // The lines are searched from the last one backward, so the last line carrying the label is
    // the one used.
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        // The line is upper-cased before the search because the label literal is in upper case,
        // accents included. QString::toUpper also converts accented letters.
        const QString linha = linhas.at(i).toUpper();
        if (!linha.contains(QStringLiteral("REDUÇÕES RESTANTES:")))
            continue;
        QString digitos;
        // The text from column 29, at most 40 characters, is trimmed and only its digits are kept.
        // Blanks, letters and punctuation in that span are dropped.
        for (const QChar c : linha.mid(29, 40).trimmed())
            if (c.isDigit())
                digitos += c;
        return digitos.trimmed();
    }
    // An empty string means no line of the X reading carried the label.
    return QString();
}

QDateTime TRURoECFClass::DataHoraSB()
{
    // A counter that does not parse falls back to reduction 1. The base "00000" parses as 0 and is
    // used as it is.
    bool ok = false;
    int crz = NumCRZ().toInt(&ok);
    if (!ok)
        crz = 1;
    QStringList linhas;
    // The fiscal memory is read for that single reduction, from crz to crz, into linhas.
    LeituraMemoriaFiscalSerial(crz, crz, linhas, false);
    // A version line starts with "dd.dd.dd": digits at positions 0, 1, 3, 4, 6 and 7, with dots at
    // 2 and 5. The size check guards the dot positions, and digito guards its own index.
    const auto ehVersao = [](const QString &l) {
        const auto digito = [&](int i) { return l.size() > i && l.at(i).isDigit(); };
        return digito(0) && digito(1) && l.size() > 5 && l.at(2) == u'.' && digito(3) && digito(4) && l.at(5) == u'.'
               && digito(6) && digito(7);
    };
    // The block starts at the first line containing "SOFTWARE B". Without such a line, an invalid
    // QDateTime is returned.
    qsizetype i = 0;
    while (i < linhas.size() && !linhas.at(i).contains(QStringLiteral("SOFTWARE B")))
        ++i;
    if (i >= linhas.size())
        return QDateTime();
    QString resultado;
    // After the header, blank lines are skipped and each version line overwrites resultado, so the
    // last line of the run is kept. The first non-blank line that is not a version ends the run.
    for (++i; i < linhas.size(); ++i) {
        const QString l = linhas.at(i);
        if (l.trimmed().isEmpty())
            continue;
        if (!ehVersao(l))
            break;
        resultado = l;
    }
    if (resultado.isEmpty())
        return QDateTime();
    // The first '/' and the first ':' locate the date and the time. Each needs at least two
    // characters before it, otherwise the result is an invalid QDateTime.
    const qsizetype barra = resultado.indexOf(u'/');
    const qsizetype doisPontos = resultado.indexOf(u':');
    if (barra < 2 || doisPontos < 2)
        return QDateTime();
    // The date is taken as 10 characters from two before the slash, and the time as 8 characters
    // from two before the colon. For example, a slash at index 11 takes the date from index 9, and
    // a colon at index 22 takes the time from index 20.
    const QString texto = resultado.mid(barra - 2, 10) + u' ' + resultado.mid(doisPontos - 2, 8);
    // A text that does not fit "dd/MM/yyyy HH:mm:ss" gives an invalid QDateTime.
    return QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// ---- Unsupported operations ----
QString TRURoECFClass::EnviaComando_ECF(const QString &) { ErroNaoImplementado(QStringLiteral("EnviaComando_ECF")); }
QString TRURoECFClass::DadosUltimaReducaoZ() { ErroNaoImplementado(QStringLiteral("DadosUltimaReducaoZ")); }
void TRURoECFClass::LerTotaisAliquota() { ErroNaoImplementado(QStringLiteral("LerTotaisAliquota")); }
void TRURoECFClass::ProgramaAliquota(const kv::Decimal &, QChar, const QString &)
{
    ErroNaoImplementado(QStringLiteral("ProgramaAliquota"));
}
void TRURoECFClass::LerTotaisFormaPagamento() { ErroNaoImplementado(QStringLiteral("LerTotaisFormaPagamento")); }
void TRURoECFClass::ProgramaFormaPagamento(QString &, bool, const QString &)
{
    ErroNaoImplementado(QStringLiteral("ProgramaFormaPagamento"));
}
void TRURoECFClass::LerTotaisRelatoriosGerenciais()
{
    ErroNaoImplementado(QStringLiteral("LerTotaisRelatoriosGerenciais"));
}
void TRURoECFClass::ProgramaRelatoriosGerenciais(QString &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("ProgramaRelatóriosGerenciais"));
}
void TRURoECFClass::LerTotaisComprovanteNaoFiscal()
{
    ErroNaoImplementado(QStringLiteral("LerTotaisComprovanteNaoFiscal"));
}
void TRURoECFClass::ProgramaComprovanteNaoFiscal(QString &, const QString &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("ProgramaComprovanteNaoFiscal"));
}
void TRURoECFClass::ProgramaUnidadeMedida(QString &) { ErroNaoImplementado(QStringLiteral("ProgramaUnidadeMedida")); }
void TRURoECFClass::AbreCupom() { ErroNaoImplementado(QStringLiteral("AbreCupom")); }
void TRURoECFClass::AbreBilhetePassagem(const QString &, const QString &, const QString &, const QString &,
                                        const QDateTime &, const QString &, const QString &, TRURoECFTipoBilhete,
                                        const QString &, const QString &, const QString &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("AbreBilhetePassagem"));
}
void TRURoECFClass::LegendaInmetroProximoItem() { ErroNaoImplementado(QStringLiteral("LegendaInmetroProximoItem")); }
void TRURoECFClass::VendeItem(const QString &, const QString &, const QString &, const kv::Decimal &,
                              const kv::Decimal &, const kv::Decimal &, const QString &, const QString &,
                              const QString &, int)
{
    ErroNaoImplementado(QStringLiteral("VendeItem"));
}
void TRURoECFClass::VendeItemEx(const TRURoECFItemEx &) { ErroNaoImplementado(QStringLiteral("VendeItemEx")); }
void TRURoECFClass::DescontoAcrescimoItemAnterior(const kv::Decimal &, const QString &, const QString &, int)
{
    ErroNaoImplementado(QStringLiteral("DescontoAcrescimoItemAnterior"));
}
void TRURoECFClass::SubtotalizaCupom(const kv::Decimal &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("SubtotalizaCupom"));
}
void TRURoECFClass::CancelaDescontoAcrescimoSubTotal(QChar)
{
    ErroNaoImplementado(QStringLiteral("CancelaDescontoAcrescimoSubTotal"));
}
void TRURoECFClass::EfetuaPagamento(const QString &, const kv::Decimal &, const QString &, bool, int)
{
    ErroNaoImplementado(QStringLiteral("EfetuaPagamento"));
}
void TRURoECFClass::EstornaPagamento(const QString &, const QString &, const kv::Decimal &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("EstornaPagamento"));
}
void TRURoECFClass::FechaCupom(const QString &, int) { ErroNaoImplementado(QStringLiteral("FechaCupom")); }
void TRURoECFClass::CancelaCupom(int) { ErroNaoImplementado(QStringLiteral("CancelaCupom")); }
void TRURoECFClass::CancelaItemVendido(int) { ErroNaoImplementado(QStringLiteral("CancelaItemVendido")); }
void TRURoECFClass::CancelaItemVendidoParcial(int, const kv::Decimal &)
{
    ErroNaoImplementado(QStringLiteral("CancelaItemVendidoParcial"));
}
void TRURoECFClass::CancelaDescontoAcrescimoItem(int, const QString &)
{
    ErroNaoImplementado(QStringLiteral("CancelaDescontoAcrescimoItem"));
}
void TRURoECFClass::AbreNaoFiscal(const QString &, const QString &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("AbreNaoFiscal"));
}
void TRURoECFClass::RegistraItemNaoFiscal(const QString &, const kv::Decimal &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("RegistraItemNaoFiscal"));
}
void TRURoECFClass::CancelaItemNaoFiscal(int) { ErroNaoImplementado(QStringLiteral("CancelaItemNaoFiscal")); }
int TRURoECFClass::EstornaCCD(bool) { ErroNaoImplementado(QStringLiteral("EstornaCCD")); }
void TRURoECFClass::LeituraX() { ErroNaoImplementado(QStringLiteral("LeituraX")); }
void TRURoECFClass::LeituraXSerial(QStringList &) { ErroNaoImplementado(QStringLiteral("LeituraXSerial")); }
void TRURoECFClass::ReducaoZ(const QDateTime &) { ErroNaoImplementado(QStringLiteral("ReducaoZ")); }
void TRURoECFClass::AbreRelatorioGerencial(int) { ErroNaoImplementado(QStringLiteral("AbreRelatorioGerencial")); }
void TRURoECFClass::LinhaRelatorioGerencial(const QString &, int)
{
    ErroNaoImplementado(QStringLiteral("LinhaRelatorioGerencial"));
}
void TRURoECFClass::AbreCupomVinculado(const QString &, const QString &, const QString &, const kv::Decimal &)
{
    ErroNaoImplementado(QStringLiteral("AbreCupomVinculado"));
}
void TRURoECFClass::LinhaCupomVinculado(const QString &) { ErroNaoImplementado(QStringLiteral("LinhaCupomVinculado")); }
void TRURoECFClass::SegundaViaVinculado() { ErroNaoImplementado(QStringLiteral("SegundaViaVinculado")); }
void TRURoECFClass::ReimpressaoVinculado() { ErroNaoImplementado(QStringLiteral("ReimpressãoVinculado")); }
void TRURoECFClass::FechaRelatorio() { ErroNaoImplementado(QStringLiteral("FechaRelatorio")); }
void TRURoECFClass::CancelaImpressaoCheque() { ErroNaoImplementado(QStringLiteral("CancelaImpressaoCheque")); }
void TRURoECFClass::MudaHorarioVerao() { ErroNaoImplementado(QStringLiteral("MudaHorarioVerao")); }
// The flagged overload passes a longer text than the parameterless one, so its message tells the
// two overloads apart.
void TRURoECFClass::MudaHorarioVerao(bool)
{
    ErroNaoImplementado(QStringLiteral("MudaHorarioVerao(EHorarioVerao: Boolean)"));
}
void TRURoECFClass::MudaArredondamento(bool) { ErroNaoImplementado(QStringLiteral("MudaArredondamento")); }
void TRURoECFClass::LeituraMemoriaFiscal(const QDateTime &, const QDateTime &, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscal"));
}
// Both LeituraMemoriaFiscal overloads, by date and by counter, report the same name. The same
// holds for the other date and counter pairs below.
void TRURoECFClass::LeituraMemoriaFiscal(int, int, bool) { ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscal")); }
void TRURoECFClass::LeituraMemoriaFiscalSerial(const QDateTime &, const QDateTime &, QStringList &, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscalSerial"));
}
void TRURoECFClass::LeituraMemoriaFiscalSerial(int, int, QStringList &, bool)
{
    ErroNaoImplementado(QStringLiteral("LeituraMemoriaFiscalSerial"));
}
void TRURoECFClass::LeituraMFDSerial(const QDateTime &, const QDateTime &, QStringList &, const TRURoECFTiposDocumento &)
{
    ErroNaoImplementado(QStringLiteral("LeituraMFDSerial"));
}
void TRURoECFClass::LeituraMFDSerial(int, int, QStringList &, const TRURoECFTiposDocumento &)
{
    ErroNaoImplementado(QStringLiteral("LeituraMFDSerial"));
}
void TRURoECFClass::EspelhoMFD_DLL(const QDateTime &, const QDateTime &, const QString &, const TRURoECFTiposDocumento &)
{
    ErroNaoImplementado(QStringLiteral("EspelhoMFD_DLL"));
}
void TRURoECFClass::EspelhoMFD_DLL(int, int, const QString &, const TRURoECFTiposDocumento &)
{
    ErroNaoImplementado(QStringLiteral("EspelhoMFD_DLL"));
}
void TRURoECFClass::ArquivoMFD_DLL(const QDateTime &, const QDateTime &, const QString &, const TRURoECFTiposDocumento &,
                                   int)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMFD_DLL"));
}
void TRURoECFClass::ArquivoMFD_DLL(int, int, const QString &, const TRURoECFTiposDocumento &, int, int)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMFD_DLL"));
}
void TRURoECFClass::ArquivoMF_Binario_DLL(const QString &) { ErroNaoImplementado(QStringLiteral("ArquivoMF_Binario_DLL")); }
void TRURoECFClass::ArquivoMFD_Binario_DLL(int, const QString &, const QString &, const QString &)
{
    ErroNaoImplementado(QStringLiteral("ArquivoMFD_Binario_DLL"));
}
void TRURoECFClass::IdentificaPAF(const QString &, const QString &) { ErroNaoImplementado(QStringLiteral("IdentificaPAF")); }
QString TRURoECFClass::RetornaInfoECF(const QString &) { ErroNaoImplementado(QStringLiteral("RetornaInfoECF")); }
bool TRURoECFClass::DecodificaTexto(QChar, const QString &, QString &)
{
    ErroNaoImplementado(QStringLiteral("DecodificaTexto"));
}
void TRURoECFClass::ProgramarBitmapPromocional(int, const QString &, int)
{
    ErroNaoImplementado(QStringLiteral("ProgramarBitmapPromocional"));
}

// ---- Refusals with their own text ----
void TRURoECFClass::AbreGaveta()
{
    // Unlike the generic unsupported error, these refusals go through GeraErro with
    // ERURoECFCMDInvalido and name the model read from ModeloStr.
    GeraErro(ERURoECFCMDInvalido(QStringLiteral("A Impressora %1 não manipula Gavetas").arg(ModeloStr())));
}
void TRURoECFClass::ImpactoAgulhas(int)
{
    GeraErro(ERURoECFCMDInvalido(
        QStringLiteral("A Impressora %1 não permite ajustar o Impacto das Agulhas").arg(ModeloStr())));
}
void TRURoECFClass::ImprimeCheque(const QString &, const kv::Decimal &, const QString &, const QString &,
                                  const QDateTime &, const QString &)
{
    GeraErro(ERURoECFCMDInvalido(
        QStringLiteral("Rotina de Impressão de Cheques não implementada para Impressora %1 ").arg(ModeloStr())));
}
QString TRURoECFClass::LeCMC7()
{
    GeraErro(ERURoECFCMDInvalido(
        QStringLiteral("Rotina de Leitura de CMC7 de Cheques não implementada para Impressora %1 ").arg(ModeloStr())));
}

// ---- Delegating defaults ----
void TRURoECFClass::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    // The non-fiscal subtotal reuses the fiscal SubtotalizaCupom with the same arguments.
    SubtotalizaCupom(descontoAcrescimo, mensagemRodape);
}
void TRURoECFClass::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                             const QString &observacao, bool imprimeVinculado)
{
    // The payment is passed on to EfetuaPagamento with 0 as its last int argument.
    EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado, 0);
}
// Closing, like cancelling below, reuses the fiscal receipt's commands. CancelaCupom gets 0.
void TRURoECFClass::FechaNaoFiscal(const QString &observacao, int indiceBMP) { FechaCupom(observacao, indiceBMP); }
void TRURoECFClass::CancelaNaoFiscal() { CancelaCupom(0); }
void TRURoECFClass::Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                               const QString &descricaoFPG, int indiceBMP)
{
    // A deposit runs the same sequence as Sangria. The receipt and payment-form descriptions
    // passed in choose what is actually printed.
    Sangria(valor, obs, descricaoCNF, descricaoFPG, indiceBMP);
}
void TRURoECFClass::PulaLinhas(int numLinhas)
{
    // A count of 0 uses LinhasEntreCupons instead. For example, 0 with LinhasEntreCupons = 7 sends
    // seven LF characters as a single report line.
    LinhaRelatorioGerencial(QString(numLinhas == 0 ? LinhasEntreCupons : numLinhas, u'\n'), 0);
}
void TRURoECFClass::CortaPapel(bool)
{
    // The base cut only feeds three lines as a report line, and the flag is ignored.
    LinhaRelatorioGerencial(QStringLiteral("\n\n\n"), 0);
}

// ---- Tables ----
namespace {

// A table, loaded at first use through the component (so its events and
// log apply), or by the driver itself when no component is linked.
template <class Lista>
Lista *carregada(std::unique_ptr<Lista> &lista, TRURoECFComponente *componente,
                 void (TRURoECFComponente::*doComponente)(), const std::function<void()> &doDriver)
{
    // The loader runs only while the table pointer is null, so later calls reuse the same table.
    // When a component is linked, its loader is called instead of the driver's.
    if (!lista) {
        if (componente)
            (componente->*doComponente)();
        else
            doDriver();
    }
    // If the loader left the pointer null, an empty table is created, so the returned pointer is
    // never null.
    if (!lista)
        lista = std::make_unique<Lista>();
    return lista.get();
}

} // namespace

// m_dono->Componente() may be null, in which case carregada calls the driver's own
// CarregaAliquotas.
TRURoECFAliquotas *TRURoECFClass::GetAliquotas()
{
    return carregada(fpAliquotas, m_dono->Componente(), &TRURoECFComponente::CarregaAliquotas,
                     [this] { CarregaAliquotas(); });
}

TRURoECFTotalizadoresNaoTributados *TRURoECFClass::GetTotalizadoresNaoTributados()
{
    return carregada(fpTotalizadoresNaoTributados, m_dono->Componente(),
                     &TRURoECFComponente::CarregaTotalizadoresNaoTributados,
                     [this] { CarregaTotalizadoresNaoTributados(); });
}

TRURoECFFormasPagamento *TRURoECFClass::GetFormasPagamento()
{
    return carregada(fpFormasPagamento, m_dono->Componente(), &TRURoECFComponente::CarregaFormasPagamento,
                     [this] { CarregaFormasPagamento(); });
}

TRURoECFRelatoriosGerenciais *TRURoECFClass::GetRelatoriosGerenciais()
{
    return carregada(fpRelatoriosGerenciais, m_dono->Componente(), &TRURoECFComponente::CarregaRelatoriosGerenciais,
                     [this] { CarregaRelatoriosGerenciais(); });
}

TRURoECFComprovantesNaoFiscais *TRURoECFClass::GetComprovantesNaoFiscais()
{
    return carregada(fpComprovantesNaoFiscais, m_dono->Componente(),
                     &TRURoECFComponente::CarregaComprovantesNaoFiscais, [this] { CarregaComprovantesNaoFiscais(); });
}

TRURoECFUnidadesMedida *TRURoECFClass::GetUnidadesMedida()
{
    return carregada(fpUnidadesMedida, m_dono->Componente(), &TRURoECFComponente::CarregaUnidadesMedida,
                     [this] { CarregaUnidadesMedida(); });
}

// The base loaders install an empty table, so every lookup on it finds nothing until a driver
// fills it. Each call replaces the earlier table.
void TRURoECFClass::CarregaAliquotas() { fpAliquotas = std::make_unique<TRURoECFAliquotas>(); }
void TRURoECFClass::CarregaFormasPagamento() { fpFormasPagamento = std::make_unique<TRURoECFFormasPagamento>(); }
void TRURoECFClass::CarregaRelatoriosGerenciais()
{
    fpRelatoriosGerenciais = std::make_unique<TRURoECFRelatoriosGerenciais>();
}
void TRURoECFClass::CarregaComprovantesNaoFiscais()
{
    fpComprovantesNaoFiscais = std::make_unique<TRURoECFComprovantesNaoFiscais>();
}
void TRURoECFClass::CarregaUnidadesMedida() { fpUnidadesMedida = std::make_unique<TRURoECFUnidadesMedida>(); }

// The table is rebuilt with F1, I1 and N1 typed 'T'. When MFD is set, FS1, IS1 and NS1 typed 'S'
// are added.
void TRURoECFClass::CarregaTotalizadoresNaoTributados()
{
    fpTotalizadoresNaoTributados = std::make_unique<TRURoECFTotalizadoresNaoTributados>();
    const auto novo = [this](const char *indice, QChar tipo) {
        TRURoECFTotalizadorNaoTributado *t = fpTotalizadoresNaoTributados->New();
        t->Indice = QString::fromLatin1(indice);
        t->SetTipo(tipo);
    };
    novo("F1", u'T');
    novo("I1", u'T');
    novo("N1", u'T');
    if (MFD) {
        novo("FS1", u'S');
        novo("IS1", u'S');
        novo("NS1", u'S');
    }
}

// Each known index takes its total from the matching reader. Any other index keeps its Total, and
// an exception from a reader ends the loop there.
void TRURoECFClass::LerTotaisTotalizadoresNaoTributados()
{
    TRURoECFTotalizadoresNaoTributados *lista = GetTotalizadoresNaoTributados();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFTotalizadorNaoTributado *t = lista->Objects(i);
        if (t->Indice == QStringLiteral("F1"))
            t->Total = TotalSubstituicaoTributaria();
        else if (t->Indice == QStringLiteral("I1"))
            t->Total = TotalIsencao();
        else if (t->Indice == QStringLiteral("N1"))
            t->Total = TotalNaoTributado();
        else if (t->Indice == QStringLiteral("FS1"))
            t->Total = TotalSubstituicaoTributariaISSQN();
        else if (t->Indice == QStringLiteral("IS1"))
            t->Total = TotalIsencaoISSQN();
        else if (t->Indice == QStringLiteral("NS1"))
            t->Total = TotalNaoTributadoISSQN();
    }
}

// Only indexes made of the prefix followed by a digit from 1 to 9 are summed, ignoring case. With
// prefix "F", F1 counts but FS1 does not, because 'S' has digitValue -1. With "FS", FS1 counts.
kv::Decimal TRURoECFClass::SomaTotalizadoresNaoTributados(const QString &prefixo)
{
    const QString p = prefixo.toUpper();
    TRURoECFTotalizadoresNaoTributados *lista = GetTotalizadoresNaoTributados();
    kv::Decimal soma;
    for (int i = 0; i < lista->Count(); ++i) {
        const QString indice = lista->Objects(i)->Indice.toUpper();
        if (!indice.startsWith(p) || indice.size() <= p.size())
            continue;
        const int n = indice.at(p.size()).digitValue();
        if (n > 0)
            soma += lista->Objects(i)->Total;
    }
    // The sum is rounded to 2 places, half to even. For example, 10.005 becomes 10.00 and 10.015
    // becomes 10.02.
    return soma.round(2, kv::Rounding::HalfEven);
}

// ---- Lookups ----
TRURoECFAliquota *TRURoECFClass::AchaICMSIndice(const QString &indice)
{
    // The rate and totalizer lookups ignore case. The payment-form, report, receipt and unit
    // lookups below compare case-sensitively.
    return achaIndice(GetAliquotas(), indice, Qt::CaseInsensitive);
}

TRURoECFTotalizadorNaoTributado *TRURoECFClass::AchaTotalizadorNaoTributadoIndice(const QString &indice)
{
    return achaIndice(GetTotalizadoresNaoTributados(), indice, Qt::CaseInsensitive);
}

TRURoECFFormaPagamento *TRURoECFClass::AchaFPGIndice(const QString &indice)
{
    return achaIndice(GetFormasPagamento(), indice);
}
TRURoECFRelatorioGerencial *TRURoECFClass::AchaRGIndice(const QString &indice)
{
    return achaIndice(GetRelatoriosGerenciais(), indice);
}
TRURoECFComprovanteNaoFiscal *TRURoECFClass::AchaCNFIndice(const QString &indice)
{
    return achaIndice(GetComprovantesNaoFiscais(), indice);
}
TRURoECFUnidadeMedida *TRURoECFClass::AchaUMDIndice(const QString &indice)
{
    return achaIndice(GetUnidadesMedida(), indice);
}

// The first receipt whose FormaPagamento equals codFPG exactly, case included, is returned.
TRURoECFComprovanteNaoFiscal *TRURoECFClass::AchaCNFFormaPagamento(const QString &codFPG)
{
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    for (int i = 0; i < lista->Count(); ++i)
        if (lista->Objects(i)->FormaPagamento == codFPG)
            return lista->Objects(i);
    return nullptr;
}

// Both sides are trimmed at both ends and upper-cased. There is no prefix mode and no accent
// handling, unlike achaDescricao.
TRURoECFUnidadeMedida *TRURoECFClass::AchaUMDDescricao(const QString &descricao)
{
    TRURoECFUnidadesMedida *lista = GetUnidadesMedida();
    const QString procurada = descricao.trimmed().toUpper();
    for (int i = 0; i < lista->Count(); ++i)
        if (lista->Objects(i)->Descricao.trimmed().toUpper() == procurada)
            return lista->Objects(i);
    return nullptr;
}

TRURoECFFormaPagamento *TRURoECFClass::AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                                        bool ignorarAcentos)
{
    return achaDescricao(GetFormasPagamento(), descricao, buscaExata, ignorarCase, ignorarAcentos);
}

TRURoECFRelatorioGerencial *TRURoECFClass::AchaRGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase)
{
    // Reports and receipts never ignore accents; only the payment-form lookup passes that flag on.
    return achaDescricao(GetRelatoriosGerenciais(), descricao, buscaExata, ignorarCase, false);
}

TRURoECFComprovanteNaoFiscal *TRURoECFClass::AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                              bool ignorarCase)
{
    return achaDescricao(GetComprovantesNaoFiscais(), descricao, buscaExata, ignorarCase, false);
}

TRURoECFAliquota *TRURoECFClass::AchaICMSAliquota(QChar tipo, const kv::Decimal &aliquota)
{
    // A type of 'S' or 'T' filters the rates, and any other character accepts either type. Both
    // rates are rounded to 2 places half-even before comparing, so 17.999 matches an 18.00 entry.
    const QChar procurado = tipo == u'S' || tipo == u'T' ? tipo : QChar(u' ');
    const kv::Decimal valor = aliquota.round(2, kv::Rounding::HalfEven);
    TRURoECFAliquotas *lista = GetAliquotas();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFAliquota *a = lista->Objects(i);
        if (a->Aliquota.round(2, kv::Rounding::HalfEven) == valor && (procurado == u' ' || a->Tipo() == procurado))
            return a;
    }
    return nullptr;
}

// Resolves text to a rate and writes the resolved index back into the argument. Non-taxed forms
// only rewrite the text and yield null. "T"/"S" plus an index are looked up by index, and anything
// else is parsed as a percentage with an optional type letter.
TRURoECFAliquota *TRURoECFClass::AchaICMSAliquota(QString &aliquota)
{
    // The totalizer number from the character at `posicao`: 1 to 3, 1 when
    // it is no number.
    const auto numero = [&](qsizetype posicao) {
        // The totalizer number is the digit at posicao, clamped to 1..3. For example, "F5" gives
        // "3", "F0" gives "1", and "F" with no digit gives "1".
        const int n = posicao < aliquota.size() ? aliquota.at(posicao).digitValue() : -1;
        return QString::number(n < 0 ? 1 : std::clamp(n, 1, 3));
    };
    // The argument becomes the normalised index, and an error is raised when the non-taxed table
    // lacks it. null is returned in every case, since these indexes are not ICMS rates.
    const auto totalizador = [&](const QString &indice) -> TRURoECFAliquota * {
        aliquota = indice;
        if (!AchaTotalizadorNaoTributadoIndice(indice))
            GeraErro(ERURoECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + aliquota));
        return nullptr;
    };
    const QChar primeiro = aliquota.isEmpty() ? QChar() : aliquota.at(0);
    const QChar segundo = aliquota.size() > 1 ? aliquota.at(1) : QChar();
    TRURoECFAliquota *achada = nullptr;
    if (primeiro == u'F' || primeiro == u'I' || primeiro == u'N') {
        if (segundo == u'S')
            return totalizador(aliquota.left(2) + numero(2));
        return totalizador(QString(primeiro) + numero(1));
    }
    // The reversed form "SF2" becomes "FS2", with the number read from position 2.
    if (primeiro == u'S' && (segundo == u'I' || segundo == u'N' || segundo == u'F'))
        return totalizador(QString(segundo) + u'S' + numero(2));
    // "T" or "S" followed by an index is looked up by that index, ignoring case. If the index is
    // absent, no error is raised here: null comes back and aliquota stays as given.
    if (primeiro == u'S' || primeiro == u'T') {
        achada = AchaICMSIndice(aliquota.mid(1));
    } else {
        // A trailing S or T sets the type and is removed before parsing. For example, "18,00T"
        // gives type 'T' and the text "18,00".
        QString texto = aliquota;
        QChar tipo(u' ');
        if (texto.endsWith(u'S') || texto.endsWith(u'T')) {
            tipo = texto.back();
            texto.chop(1);
        }
        // "." or ",", the last one the decimal point.
        texto.replace(u',', u'.');
        const qsizetype ultimo = texto.lastIndexOf(u'.');
        if (ultimo >= 0)
            texto = texto.left(ultimo).remove(u'.') + texto.mid(ultimo);
        kv::Decimal valor;
        if (!kv::Decimal::tryParse(texto.trimmed(), &valor))
            GeraErro(ERURoECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + aliquota));
        achada = AchaICMSAliquota(tipo, valor);
        if (!achada)
            GeraErro(ERURoECFCMDInvalido(QStringLiteral("Aliquota não encontrada: ") + aliquota));
    }
    // On success the argument is replaced by the table's own index for that rate.
    if (achada)
        aliquota = achada->Indice;
    return achada;
}

// ---- Documents in copies ----
void TRURoECFClass::PausarRelatorio(int via)
{
    // The pause ends PausaRelatorio seconds from now. FormMsgTeclaParar is set to CR only for the
    // duration of the wait.
    const QDateTime fim = agora().addSecs(PausaRelatorio);
    FormMsgTeclaParar = QChar(u'\r');
    qint64 mostrado = -1;
    try {
        // The state tells of the key only while a wait form runs; without one
        // the pause runs its full time.
        while (agora() < fim && (!FormMsgExiste() || FormMsgEstado == 1)) {
            const qint64 resta = agora().secsTo(fim);
            // The loop wakes every 100 ms, but the message is resent only when the whole seconds
            // left change.
            if (resta != mostrado) {
                DoOnMsgAguarde(FormataECF(MsgPausaRelatorio, {via, resta}));
                mostrado = resta;
            }
            // Pending events are handled between sleeps, which is how a running wait form can
            // change FormMsgEstado and end the loop.
            processaMensagens();
            dormir(100);
        }
    } catch (...) {
        // On an exception, as after a normal exit, the key is cleared and FormMsgEstado is set
        // back to 1 before rethrowing, so the next pause starts clean.
        FormMsgTeclaParar = QChar();
        FormMsgEstado = 1;
        throw;
    }
    FormMsgTeclaParar = QChar();
    FormMsgEstado = 1;
}

// Each copy is sent as one text through the component. Between copies the paper is fed, cut and
// the pause runs, but there is no pause after the last copy. With vias 0 or less, only the close
// runs. The last int is unused.
void TRURoECFClass::RelatorioGerencial(const QStringList &relatorio, int vias, int)
{
    TRURoECFComponente *c = GetECFComponente();
    for (int via = 1; via <= vias; ++via) {
        DoOnMsgAguarde(FormataECF(MsgRelatorio, {QStringLiteral("Relatório Gerencial"), via}));
        c->LinhaRelatorioGerencial(textoDasLinhas(relatorio), 0);
        if (via < vias) {
            c->PulaLinhas(0);
            c->CortaPapel(false);
            PausarRelatorio(via);
        }
    }
    DoOnMsgAguarde(QStringLiteral("Fechando Relatório Gerencial"));
    c->FechaRelatorio();
}

// The same copy sequence as RelatorioGerencial, sending each copy through LinhaCupomVinculado.
void TRURoECFClass::CupomVinculado(const QStringList &relatorio, int vias)
{
    TRURoECFComponente *c = GetECFComponente();
    for (int via = 1; via <= vias; ++via) {
        DoOnMsgAguarde(FormataECF(MsgRelatorio, {QStringLiteral("Cupom Vinculado"), via}));
        c->LinhaCupomVinculado(textoDasLinhas(relatorio));
        if (via < vias) {
            c->PulaLinhas(0);
            c->CortaPapel(false);
            PausarRelatorio(via);
        }
    }
    DoOnMsgAguarde(QStringLiteral("Fechando Cupom Vinculado"));
    c->FechaRelatorio();
}

void TRURoECFClass::CupomVinculadoFormMsg(const QString &coo, const QString &codFormaPagto,
                                          const QString &codComprovanteNaoFiscal, const kv::Decimal &valor,
                                          const QStringList &relatorio, int vias)
{
    // The receipt is opened before any field changes, so a failure to open leaves ReTentar and the
    // pending lines as they were.
    GetECFComponente()->AbreCupomVinculado(coo, codFormaPagto, codComprovanteNaoFiscal, valor);
    // ReTentar is turned off while copies print and restored to its saved value on both exit
    // paths.
    const bool reTentar = ReTentar;
    ReTentar = false;
    // The lines and count are kept in members because the procedure run by FormMsgDoProcedure
    // captures only this.
    LinhasVinculadoPendente = relatorio;
    ViasVinculadoPendente = vias;
    const auto restaura = [&] {
        FormMsgPermitido = true;
        ReTentar = reTentar;
    };
    try {
        // With ExibeMensagem set, the copies print inside the message form with FormMsgPermitido
        // off. restaura then sets it to true rather than to its earlier value.
        if (ExibeMensagem) {
            FormMsgPermitido = false;
            FormMsgDoProcedure([this] { CupomVinculado(LinhasVinculadoPendente, ViasVinculadoPendente); }, QChar());
        } else {
            CupomVinculado(LinhasVinculadoPendente, ViasVinculadoPendente);
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

// ---- Composed non-fiscal operations ----
void TRURoECFClass::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                      const QString &obs, int indiceBMP)
{
    // A fixed sequence runs: open, one item, a subtotal with no discount, payment of the full
    // value, then close. Any failure cancels the receipt, ignoring cancel errors, and rethrows the
    // original exception.
    TRURoECFComponente *c = GetECFComponente();
    c->AbreNaoFiscal(QString(), QString(), QString());
    try {
        c->RegistraItemNaoFiscal(codCNF, valor, QString());
        c->SubtotalizaNaoFiscal(kv::Decimal(), QString());
        // The payment equals the item value, so the receipt is paid exactly, with nothing left
        // over.
        c->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false);
        c->FechaNaoFiscal(obs, indiceBMP);
    } catch (...) {
        ignorandoErro([c] { c->CancelaNaoFiscal(); });
        throw;
    }
}

void TRURoECFClass::Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                            const QString &descricaoFPG, int indiceBMP)
{
    // The search is exact and ignores case, and trailing blanks on either side are dropped.
    // "sangria " finds "SANGRIA", but "SANG" does not.
    TRURoECFComprovanteNaoFiscal *cnf = AchaCNFDescricao(descricaoCNF, true, true);
    if (!cnf)
        throw ERURoECFErro(
            QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"%1\" ").arg(descricaoCNF));
    TRURoECFFormaPagamento *fpg = AchaFPGDescricao(descricaoFPG, true, true, false);
    if (!fpg)
        throw ERURoECFErro(
            QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"%1\" ").arg(descricaoFPG));
    // The receipt and payment form found are passed on by their indexes, not by their
    // descriptions.
    NaoFiscalCompleto(cnf->Indice, valor, fpg->Indice, obs, indiceBMP);
}

// ---- State ----
bool TRURoECFClass::TestaPodeAbrirCupom()
{
    // The state is read once. Only estLivre answers true; every other state builds a message and
    // reports it through GeraErro.
    const TRURoECFEstado estado = Estado();
    QString mensagem;
    switch (estado) {
    case estLivre:
        return true;
    case estNaoInicializada:
        mensagem = QStringLiteral("Impressora nao foi Inicializada (Ativo = false)");
        break;
    case estVenda:
        mensagem = QStringLiteral("Cupom Fiscal aberto");
        break;
    case estBloqueada:
        mensagem = QStringLiteral("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
        break;
    case estRequerZ:
        mensagem = QStringLiteral("Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender");
        break;
    case estRequerX:
        mensagem = QStringLiteral("A impressora %1 requer Leitura X todo inicio de dia.\n Imprima uma Leitura X para "
                                  "poder vender")
                       .arg(ModeloStr());
        break;
    // States without their own text show the model and the name from NomeEstadoECF.
    default:
        mensagem = QStringLiteral("Estado da impressora %1  é \r\n %2 (não é Livre) ")
                       .arg(ModeloStr(), NomeEstadoECF(estado));
        break;
    }
    GeraErro(ERURoECFCMDInvalido(mensagem));
}

void TRURoECFClass::PreparaTabelas()
{
    TRURoECFComponente *c = GetECFComponente();
    // Any open report is closed first, and a failure there is ignored. Errors while reloading the
    // three tables reach the caller.
    ignorandoErro([c] { c->FechaRelatorio(); });
    c->CarregaAliquotas();
    c->CarregaFormasPagamento();
    c->CarregaComprovantesNaoFiscais();
}

void TRURoECFClass::CorrigeEstadoErro(bool reducaoZ)
{
    // One corrective action is taken for the current state. The checks after the switch then each
    // read Estado again.
    switch (Estado()) {
    case estRelatorio:
        FechaRelatorio();
        break;
    case estBloqueada:
        GeraErro(ERURoECFCMDInvalido(QStringLiteral("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00")));
    // In this case the Z reduction runs only when reducaoZ is set. If it fails, the receipt is
    // cancelled and the reduction is tried once more with its error ignored. An error from
    // CancelaCupom still propagates.
    case estRequerZ:
        if (reducaoZ) {
            try {
                ReducaoZ(agora());
            } catch (...) {
                CancelaCupom(0);
                ignorandoErro([this] { ReducaoZ(agora()); });
            }
        }
        break;
    case estRequerX:
        LeituraX();
        break;
    case estNaoFiscal:
        CancelaNaoFiscal();
        break;
    case estVenda:
    case estPagamento:
        CancelaCupom(0);
        break;
    default:
        break;
    }
    // Each fallback runs only while the printer is still not free, and its errors are ignored.
    if (Estado() != estLivre)
        ignorandoErro([this] { FechaNaoFiscal(QString(), 0); });
    if (Estado() != estLivre)
        ignorandoErro([this] { CancelaNaoFiscal(); });
    if (Estado() != estLivre)
        ignorandoErro([this] { FechaRelatorio(); });
}

// ---- Detail-memory files ----
QString NomeArquivoMFD(const QString &prefixo, const QString &numSerie, const QDate &dia)
{
    // The prefix is cut or padded with '1' to 3 characters, and the serial's last 5 characters are
    // left-padded with '0'. Day, month and two-digit year each become one character. For example,
    // "AB" with serial "123", day 5, month 11 and year 24 gives "AB100123.5BO".
    return prefixo.leftJustified(3, u'1', true) + numSerie.trimmed().right(5).rightJustified(5, u'0') + u'.'
           + caractereCat52(dia.day()) + caractereCat52(dia.month()) + caractereCat52(dia.year() % 100);
}

QString TRURoECFClass::NomeArquivoMFDDiario(const QString &numSerie, const QDate &dia) const
{
    // The daily file names use RFDID as their prefix.
    return NomeArquivoMFD(RFDID, numSerie, dia);
}

void TRURoECFClass::ArquivosMFDDiarios(const QString &pasta, const QString &numSerie, const QDateTime &dataInicial,
                                       const QDateTime &dataFinal)
{
    // An empty serial argument is replaced by the answer of NumSerie.
    const QString serie = numSerie.isEmpty() ? NumSerie() : numSerie;
    QString prefixo = pasta;
    // A '/' is added unless the folder already ends with '/' or '\', so an empty folder becomes
    // "/".
    if (!prefixo.endsWith(u'/') && !prefixo.endsWith(u'\\'))
        prefixo += u'/';
    QDate dia = dataInicial.date();
    // The do-while always writes at least one file, even when dataFinal is before dataInicial.
    // Each day gets one call, starting and ending at midnight of that day, so the time parts of
    // both arguments are ignored.
    do {
        ArquivoMFD_DLL(QDateTime(dia, QTime(0, 0)), QDateTime(dia, QTime(0, 0)), prefixo + NomeArquivoMFDDiario(serie, dia),
                       TRURoECFTiposDocumento{kTipoDocumentoTodos}, 6);
        dia = dia.addDays(1);
    } while (dia <= dataFinal.date());
}

// ---- Line-by-line printing ----
void TRURoECFClass::ImprimirLinhaALinha(const QString &texto, const QString &cmd)
{
    // The width is at least 1, so every cut makes progress.
    const int colunas = std::max(Colunas, 1);
    QStringList linhas;
    // An empty text prints one line of blanks instead of nothing.
    QString t = texto.isEmpty() ? QString(colunas, u' ') : texto;
    // CR LF becomes LF before splitting; a lone CR is left inside its line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QString resto : t.split(u'\n')) {
        // Each line is cut into pieces of at most colunas characters. An empty line still yields
        // one empty piece, which is padded to blanks when sent.
        do {
            qsizetype corte = std::min<qsizetype>(resto.size(), colunas);
            // A tag that starts before the limit and ends beyond it goes
            // whole to the next line.
            const qsizetype abre = resto.lastIndexOf(u'<', corte - 1);
            // The cut moves back to the '<' only when that '<' is past the start of the piece,
            // which keeps every piece non-empty. With 10 columns, "ABCDEFGH<ean13>" is cut at 8,
            // while "ABCDEFG<b>X" keeps "ABCDEFG<b>" because its '>' falls at 9.
            if (corte < resto.size() && abre > 0 && resto.indexOf(u'>', abre) >= corte)
                corte = abre;
            linhas << resto.left(corte);
            resto = resto.mid(corte);
        } while (!resto.isEmpty());
    }
    for (const QString &linha : linhas) {
        // Each piece is padded with blanks to colunas and sent after cmd in its own command. Tag
        // characters count toward the width.
        EnviaComando(cmd + linha.leftJustified(colunas, u' ', true), 6);
        // Printers that are not thermal get 100 ms after each line.
        if (!Termica)
            dormir(100);
        // Errors from EmLinha(1) are ignored, so they never stop the remaining lines.
        ignorandoErro([this] { EmLinha(1); });
    }
}

// ---- Tags and code pages ----
QString TRURoECFClass::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    // The tag is lower-cased and its closing form replaces the first character with "</". For
    // example, "<B>" gives "<b>" around the content and "</b>" after it. The content passes
    // unchanged.
    const QString t = tag.toLower();
    return TraduzirTag(t) + conteudo + TraduzirTag(QStringLiteral("</") + t.mid(1));
}

bool TRURoECFClass::EhTagBarras(const QString &texto)
{
    // Each tag is searched as a substring anywhere in the text and case-sensitively, so "<EAN13>"
    // is not recognised.
    static const char *const tags[] = {"<ean8>",   "<ean13>",  "<std>",     "<inter>",    "<code11>", "<code39>",
                                       "<code93>", "<code128>", "<upca>",   "<upce>",     "<codabar>", "<msi>",
                                       "<code128a>", "<code128b>", "<code128c>", "<qrcode>"};
    for (const char *tag : tags)
        if (texto.contains(QLatin1StringView(tag)))
            return true;
    return false;
}

QString TRURoECFClass::CodificarPaginaDeCodigo(const QString &texto)
{
    // Data never carries a printer command: control characters other than
    // BS, LF and CR become blanks, with a code page as without one (the
    // formatting tags add their commands after this).
    const auto controle = [](char16_t u) { return (u < 32 && u != 8 && u != 10 && u != 13) || u == 127; };
    if (PaginaDeCodigo != 0) {
        // The text is encoded for the printer's code page and turned back into a QString by
        // kv::bytesComoTexto. Control characters are blanked, and characters above 126 are kept
        // here.
        QString r = kv::bytesComoTexto(kv::textoParaPaginaCodigo(texto, PaginaDeCodigo));
        for (QChar &c : r)
            if (controle(c.unicode()))
                c = u' ';
        return r;
    }
    // Without a code page, accents are stripped and then control characters and anything above 126
    // are blanked. This leaves printable ASCII plus BS, LF and CR; for example, "Ç" becomes 'C'
    // and "€" becomes a blank.
    QString r = semAcentos(texto);
    for (QChar &c : r)
        if (controle(c.unicode()) || c.unicode() > 126)
            c = u' ';
    return r;
}

QString TRURoECFClass::DecodificarPaginaDeCodigo(const QString &texto)
{
    // With a code page, toLatin1 provides the bytes to decode. Without one, the text is returned
    // unchanged.
    if (PaginaDeCodigo != 0)
        return kv::paginaCodigoParaTexto(texto.toLatin1(), PaginaDeCodigo);
    return texto;
}

// ---- Reduction Z data ----
void TRURoECFClass::IniciaDadosRZ()
{
    // DadosRZ is cleared first. Each of the five identity fields is then read on its own, so a
    // failed read leaves only that field as Zera left it.
    DadosRZ.Zera();
    TRURoECFComponente *c = m_dono->Componente();
    const auto le = [c](const char *nome, const std::function<void()> &leitura) {
        ignorandoErro([&] {
            // With a component, the read goes through its Leitura under the field's name; without
            // one, the reader is called directly.
            if (c)
                c->Leitura(QString::fromLatin1(nome), leitura);
            else
                leitura();
        });
    };
    le("DataHora", [this] { DadosRZ.DataECF = DataHora(); });
    le("NumSerie", [this] { DadosRZ.NumSerie = NumSerie(); });
    le("NumSerieMFD", [this] { DadosRZ.NumSerieMFD = NumSerieMFD(); });
    le("NumECF", [this] { DadosRZ.NumECF = NumECF(); });
    le("NumLoja", [this] { DadosRZ.NumLoja = NumLoja(); });
}

QString TRURoECFClass::DadosReducaoZ()
{
    // The identity fields are read first, then the counters and totals, then each table is loaded,
    // read and copied. The totals are computed last. Every step is guarded, so a failing reader
    // costs only its own field or section.
    IniciaDadosRZ();
    TRURoECFComponente *c = m_dono->Componente();
    TRURoECFDadosRZ &rz = DadosRZ;
    const auto le = [c](const char *nome, const std::function<void()> &leitura) {
        ignorandoErro([&] {
            if (c)
                c->Leitura(QString::fromLatin1(nome), leitura);
            else
                leitura();
        });
    };
    // chama does nothing when no component is linked, and its errors are ignored. The Get* calls
    // that follow still load missing tables through the driver.
    const auto chama = [c](const std::function<void(TRURoECFComponente *)> &op) {
        ignorandoErro([&] {
            if (c)
                op(c);
        });
    };
    le("DataMovimento", [&] { rz.SetDataDoMovimento(DataMovimento()); });
    le("NumCOOInicial", [&] { rz.NumCOOInicial = NumCOOInicial(); });
    // The counters pass through contadorDe, so an empty or non-numeric answer is stored as 0.
    le("NumCupom", [&] { rz.NumCOO = contadorDe(NumCupom()); });
    le("NumCRZ", [&] { rz.NumCRZ = contadorDe(NumCRZ()); });
    le("NumCRO", [&] { rz.NumCRO = contadorDe(NumCRO()); });
    le("NumGNF", [&] { rz.NumGNF = contadorDe(NumGNF()); });
    le("NumCCF", [&] { rz.NumCCF = contadorDe(NumCCF()); });
    le("NumCDC", [&] { rz.NumCDC = contadorDe(NumCDC()); });
    le("NumCFC", [&] { rz.NumCFC = contadorDe(NumCFC()); });
    le("NumGRG", [&] { rz.NumGRG = contadorDe(NumGRG()); });
    le("NumGNFC", [&] { rz.NumGNFC = contadorDe(NumGNFC()); });
    le("NumCFD", [&] { rz.NumCFD = contadorDe(NumCFD()); });
    le("NumNCN", [&] { rz.NumNCN = contadorDe(NumNCN()); });
    le("NumCCDC", [&] { rz.NumCCDC = contadorDe(NumCCDC()); });

    le("GrandeTotal", [&] { rz.GrandeTotal = GrandeTotal(); });
    le("VendaBruta", [&] { rz.VendaBruta = VendaBruta(); });
    // Cancellations add the open-receipt cancellations to the closed ones, and the ISSQN total
    // below does the same.
    le("TotalCancelamentos", [&] { rz.TotalCancelamentos = TotalCancelamentos() + TotalCancelamentosEmAberto(); });
    le("TotalDescontos", [&] { rz.TotalDescontos = TotalDescontos(); });
    le("TotalAcrescimos", [&] { rz.TotalAcrescimos = TotalAcrescimos(); });
    le("TotalCancelamentosISSQN",
       [&] { rz.TotalCancelamentosISSQN = TotalCancelamentosEmAbertoISSQN() + TotalCancelamentosISSQN(); });
    le("TotalDescontosISSQN", [&] { rz.TotalDescontosISSQN = TotalDescontosISSQN(); });
    le("TotalAcrescimosISSQN", [&] { rz.TotalAcrescimosISSQN = TotalAcrescimosISSQN(); });
    le("TotalCancelamentosOPNF", [&] { rz.TotalCancelamentosOPNF = TotalCancelamentosOPNF(); });
    le("TotalDescontosOPNF", [&] { rz.TotalDescontosOPNF = TotalDescontosOPNF(); });
    le("TotalAcrescimosOPNF", [&] { rz.TotalAcrescimosOPNF = TotalAcrescimosOPNF(); });

    // The rates are reloaded and their totals read before copying. If either step fails, the copy
    // loop uses whatever table GetAliquotas then returns.
    chama([](TRURoECFComponente *c) { c->CarregaAliquotas(); });
    chama([](TRURoECFComponente *c) { c->LerTotaisAliquota(); });
    ignorandoErro([&] {
        TRURoECFAliquotas *aliquotas = GetAliquotas();
        for (int i = 0; i < aliquotas->Count(); ++i) {
            const TRURoECFAliquota *a = aliquotas->Objects(i);
            // soDigitos is true only for a non-empty index made entirely of digits.
            bool soDigitos = !a->Indice.isEmpty();
            for (const QChar ch : a->Indice)
                soDigitos = soDigitos && ch.isDigit();
            // A rate is copied when its total is above a default-constructed kv::Decimal or when
            // its index is all digits. Other rates are left out of the data.
            if (a->Total > kv::Decimal() || soDigitos) {
                auto *copia = new TRURoECFAliquota;
                copia->Assign(*a);
                rz.AdicionaAliquota(copia);
            }
        }
    });

    le("TotalSubstituicaoTributaria", [&] { rz.TotalSubstituicaoTributaria = TotalSubstituicaoTributaria(); });
    le("TotalIsencao", [&] { rz.TotalIsencao = TotalIsencao(); });
    le("TotalNaoTributado", [&] { rz.TotalNaoTributado = TotalNaoTributado(); });
    le("TotalSubstituicaoTributariaISSQN",
       [&] { rz.TotalSubstituicaoTributariaISSQN = TotalSubstituicaoTributariaISSQN(); });
    le("TotalIsencaoISSQN", [&] { rz.TotalIsencaoISSQN = TotalIsencaoISSQN(); });
    le("TotalNaoTributadoISSQN", [&] { rz.TotalNaoTributadoISSQN = TotalNaoTributadoISSQN(); });

    // Every receipt is copied regardless of its total. TotalNaoFiscal then reads the receipt
    // totals again through the driver and sums them.
    chama([](TRURoECFComponente *c) { c->CarregaComprovantesNaoFiscais(); });
    chama([](TRURoECFComponente *c) { c->LerTotaisComprovanteNaoFiscal(); });
    ignorandoErro([&] {
        TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
        for (int i = 0; i < lista->Count(); ++i) {
            auto *copia = new TRURoECFComprovanteNaoFiscal;
            copia->Assign(*lista->Objects(i));
            rz.NaoFiscais.Add(copia);
        }
    });
    le("TotalNaoFiscal", [&] { rz.TotalNaoFiscal = TotalNaoFiscal(); });

    // The reports are reloaded and copied with no separate call to read their totals.
    chama([](TRURoECFComponente *c) { c->CarregaRelatoriosGerenciais(); });
    ignorandoErro([&] {
        TRURoECFRelatoriosGerenciais *lista = GetRelatoriosGerenciais();
        for (int i = 0; i < lista->Count(); ++i) {
            auto *copia = new TRURoECFRelatorioGerencial;
            copia->Assign(*lista->Objects(i));
            rz.RelatoriosGerenciais.Add(copia);
        }
    });

    chama([](TRURoECFComponente *c) { c->CarregaFormasPagamento(); });
    chama([](TRURoECFComponente *c) { c->LerTotaisFormaPagamento(); });
    ignorandoErro([&] {
        TRURoECFFormasPagamento *lista = GetFormasPagamento();
        for (int i = 0; i < lista->Count(); ++i) {
            auto *copia = new TRURoECFFormaPagamento;
            copia->Assign(*lista->Objects(i));
            rz.MeiosDePagamento.Add(copia);
        }
    });
    // The change total is read directly, not through Leitura under a name.
    ignorandoErro([&] { rz.TotalTroco = TotalTroco(); });

    // CalculaTotais and MontaDadosReducaoZ run outside any guard, so their errors reach the
    // caller. The text built by MontaDadosReducaoZ is the result.
    rz.CalculaTotais();
    return rz.MontaDadosReducaoZ();
}
