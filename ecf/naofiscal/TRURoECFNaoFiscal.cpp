// The non-fiscal printer: state file, buffer, layouts and operations.
#include "ecf/naofiscal/TRURoECFNaoFiscal.h"

#include "core/PastaPrograma.h"
#include "ecf/base/FormMsgECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/ArquivoIni.h"

#include <QFileInfo>
#include <QMessageBox>

using kv::Decimal;

namespace {

// These are the section names for counters and for printer commands. kFim is the default that a
// missing key reads as, and every loop over numbered keys or sections stops at it.
const QString kVar = QStringLiteral("Variaveis");
const QString kImp = QStringLiteral("Impressora");
const QString kFim = QStringLiteral("*FIM*");

// A count padded with zeros to a fixed width, as both the printed counters and the state file's
// section names use it.
QString zeros(qint64 n, int largura) { return DigitosECF(n, largura); }

QString centra(const QString &t, int n, QChar fill = u' ')
{
    // Longer text is cut to n. Shorter text gets half the spare width, rounded down, on the left
    // and the rest on the right: "AB" in 7 columns is 2 blanks, "AB", then 3 blanks.
    if (t.size() >= n)
        return t.left(n);
    return (QString((n - int(t.size())) / 2, fill) + t).leftJustified(n, fill);
}

// The result is always exactly n characters, because the third argument cuts longer text.
QString padR(const QString &t, int n) { return t.leftJustified(n, u' ', true); }

// "A|B|C": the text fills exactly n columns, its "|" turned into equal runs
// of blanks (the rightmost runs take one blank more when it does not divide).
QString justifica(const QString &texto, int n)
{
    // Trimming after the cut drops edge blanks before they are counted. Example: "A|B|C" in 10
    // columns has 3 letters and 7 blanks over 2 runs, base 3 and rest 1, so the second run takes 4
    // and gives "A   B    C". Since the pipes lie within the first n characters, letters never
    // exceed n and the result is exactly n wide.
    const QString t = texto.left(n).trimmed();
    const QStringList partes = t.split(u'|');
    if (partes.size() == 1)
        return t.leftJustified(n);
    int letras = 0;
    for (const QString &p : partes)
        letras += int(p.size());
    const int runs = int(partes.size()) - 1;
    const int brancos = std::max(0, n - letras);
    const int base = brancos / runs;
    const int resto = brancos % runs;
    QString r = partes[0];
    for (int i = 1; i <= runs; ++i)
        r += QString(base + (i > runs - resto ? 1 : 0), u' ') + partes[i];
    return r;
}

QStringList pedacos(const QString &t, int n)
{
    // Cuts every n characters with no regard for words. An empty text gives an empty list, so
    // nothing is added for it.
    QStringList r;
    for (int i = 0; i < t.size(); i += n)
        r << t.mid(i, n);
    return r;
}

// Lines of at most n characters: broken at every line feed (a CR LF pair
// counts as one) and after every n characters, each ending in a line feed;
// an empty text is one empty line.
QString quebraLinhas(const QString &texto, int n)
{
    // A text that ends in a line feed splits into a trailing empty piece, so "AB\n" gives
    // "AB\n\n". A line of exactly n characters gives one line, not two.
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString r;
    for (const QString &l : t.split(u'\n')) {
        if (l.isEmpty())
            r += u'\n';
        for (int i = 0; i < l.size(); i += n)
            r += l.mid(i, n) + u'\n';
    }
    return r;
}

QString fmt(const Decimal &v, const char *mascara) { return v.format(QString::fromLatin1(mascara)); }

// True when rounding to cents changes the value, as for 1.234; PreencheMascara then shows three
// decimals.
bool temMaisDeDuasCasas(const Decimal &v) { return v.round(2) != v; }

} // namespace

TRURoECFNaoFiscal::TRURoECFNaoFiscal(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // The model name and header lines are defaults. CarregaEstado replaces the header lines with
    // any that the state file keeps.
    fpModeloStr = QStringLiteral("NaoFiscal");
    Cabecalho = {QStringLiteral("Nome da Empresa"), QStringLiteral("Nome da Rua , 1234  -  Bairro"),
                 QStringLiteral("Cidade  -  UF  -  99999-999"),
                 QStringLiteral("CNPJ: 01.234.567/0001-22    IE: 012.345.678.90")};
    // The dash line takes the width that Colunas has at construction and does not follow a later
    // change.
    CabecalhoItem = {QStringLiteral("ITEM   CODIGO             DESCRICAO"),
                     QStringLiteral(".             QTDxUNITARIO   Aliq    VALOR (R$)"), QString(Colunas, u'-')};
    M.DiaMovimento = agora();
    // The handshake is set only when a device is there.
    if (Device())
        Device()->SetHandShake(hsRTS_CTS);
    // The snapshot is taken now so that RestauraCopia has something to return to before any
    // operation has run.
    GuardaCopia();
}

TRURoECFNaoFiscal::~TRURoECFNaoFiscal()
{
    // The qualified call runs this class's Desativar. Any exception is swallowed, because a
    // destructor that throws would end the program.
    try {
        TRURoECFNaoFiscal::Desativar();
    } catch (...) {
    }
}

// Counters are shown zero-padded: six digits, except four for reductions and three for CRO.
QString TRURoECFNaoFiscal::NumCupom() { return zeros(M.NumCupom, 6); }
QString TRURoECFNaoFiscal::NumGNF() { return zeros(M.NumGNF, 6); }
QString TRURoECFNaoFiscal::NumGRG() { return zeros(M.NumGRG, 6); }
QString TRURoECFNaoFiscal::NumCDC() { return zeros(M.NumCDC, 6); }
QString TRURoECFNaoFiscal::NumCCF() { return zeros(M.NumCCF, 6); }
// Every cancellation counts, of a coupon still open or of the last one.
QString TRURoECFNaoFiscal::NumCFC() { return zeros(M.CuponsCancelados, 6); }
// The count above restarts at each reduction Z: this one tells a Z between
// two readings.
QString TRURoECFNaoFiscal::NumCRZ() { return zeros(M.ReducoesZ, 4); }
QString TRURoECFNaoFiscal::NumCRO() { return zeros(CRO, 3); }

Decimal TRURoECFNaoFiscal::totalAliquota(int i) const
{
    // An index past the table gives zero, so a reading never fails on a short table. The day total
    // is shown in cents.
    return i < int(M.ListaAliquotas.size()) ? M.ListaAliquotas[size_t(i)].TotalDia.round(2) : Decimal();
}

int TRURoECFNaoFiscal::ColunasExpandido() const
{
    // Without a command for expanded print the full width stays. With one, the width is half the
    // columns, rounded half to even: 48 gives 24 and 45 gives 22.
    if (ComandoExpandidoUmaLinha.isEmpty())
        return Colunas;
    return Decimal(Colunas).divide(Decimal(2), 0, kv::Rounding::HalfEven).toInt();
}

QString TRURoECFNaoFiscal::expandido(const QString &texto) const
{
    // Either command may be empty, which leaves the text as it is.
    return ComandoExpandidoUmaLinha + texto + ComandoFimExpandido;
}

void TRURoECFNaoFiscal::GuardaCopia()
{
    // The state is copied into M first so that the snapshot carries it. Anything outside M, such
    // as CNFsCupom, is not in the snapshot.
    M.Estado = fpEstado;
    m_copia = M;
}
void TRURoECFNaoFiscal::RestauraCopia()
{
    // Puts back M and with it fpEstado, so a failed operation restores the state as well as the
    // counters and totals.
    M = m_copia;
    fpEstado = M.Estado;
}

// ---- Commands as the state file keeps them ----
QString TRURoECFNaoFiscal::ComandoParaTexto(const QString &comando)
{
    // Each character becomes "#" and its code, joined by commas. Two characters with codes 27 and
    // 119 give "#27,#119", the form TextoParaComando reads back.
    QStringList codigos;
    for (QChar c : comando)
        codigos << u'#' + QString::number(c.unicode());
    return codigos.join(u',');
}

QString TRURoECFNaoFiscal::TextoParaComando(const QString &texto)
{
    // Works as the inverse of ComandoParaTexto. Codes are brought into 0 to 255, so "#300" gives
    // code 44 and "#-1" gives 255. A token without a leading "#", or without a number after it, is
    // kept as literal text; this includes a token that has a blank after the comma. A blank text
    // gives an empty command.
    QString r;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return r;
    for (const QString &token : t.split(u',')) {
        bool ok = false;
        const int codigo = token.startsWith(u'#') ? token.mid(1).toInt(&ok) : 0;
        r += ok ? QString(QChar(char16_t(((codigo % 256) + 256) % 256))) : token;
    }
    return r;
}

// ---- State file ----
void TRURoECFNaoFiscal::SalvaEstado()
{
    // Before activation there is no file name, and nothing is written. The key names here must
    // match the ones CarregaEstado reads back.
    if (NomeArqINI.isEmpty())
        return;
    M.Estado = fpEstado;
    kv::ArquivoIni ini(NomeArqINI);
    const auto n = [&](const char *k, const Decimal &v) { ini.WriteString(kVar, QString::fromLatin1(k), TextoNumeroEstadoECF(v)); };
    const auto i = [&](const char *k, int v) { ini.WriteInteger(kVar, QString::fromLatin1(k), v); };
    const auto s = [&](const char *k, const QString &v) { ini.WriteString(kVar, QString::fromLatin1(k), v); };
    i("Estado", int(fpEstado));
    s("Aviso_Legal", m_avisoLegalSim ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    s("NumECF", fpNumECF);
    s("IE", fpIE);
    s("CNPJ", fpCNPJ);
    s("PAF", fpPAF);
    s("IM", fpIM);
    s("NumSerie", fpNumSerie);
    i("CRO", CRO);
    i("NumCupom", M.NumCupom);
    i("NumGNF", M.NumGNF);
    i("NumGRG", M.NumGRG);
    i("NumCDC", M.NumCDC);
    i("NumCER", M.NumCER);
    n("GrandeTotal", M.GrandeTotal);
    n("VendaBruta", M.VendaBruta);
    i("NumCCF", M.NumCCF);
    s("DiaMovimento", TextoDataEstadoECF(M.DiaMovimento.date()));
    s("HorarioVerao", M.HorarioVerao ? QStringLiteral("1") : QStringLiteral("0"));
    i("ReducoesZ", M.ReducoesZ);
    i("LeiturasX", M.LeiturasX);
    i("COOInicial", M.COOInicial);
    i("COOFinal", M.COOFinal);
    // SubTotal and TotalPago are written through Subtotal() and TotalPago(), while CarregaEstado
    // loads them straight into M.
    n("SubTotal", Subtotal());
    n("TotalPago", TotalPago());
    i("CuponsCancelados", M.CuponsCancelados);
    n("CuponsCanceladosTotal", M.CuponsCanceladosTotal);
    s("Operador", Operador);
    // This key is written only for a coupon actually left open; on loading, a missing key means
    // estLivre.
    if (M.CupomDeixadoAberto != estLivre)
        i("Cupom_Deixado_Aberto", int(M.CupomDeixadoAberto));
    // Lines are numbered from LIN000, and CarregaEstado reads them back until the first missing
    // number.
    for (int k = 0; k < Cabecalho.size(); ++k)
        ini.WriteString(QStringLiteral("Cabecalho"), QStringLiteral("LIN") + zeros(k, 3), Cabecalho[k]);
    for (int k = 0; k < CabecalhoItem.size(); ++k)
        ini.WriteString(QStringLiteral("Cabecalho_Item"), QStringLiteral("LIN") + zeros(k, 3), CabecalhoItem[k]);
    ini.WriteString(QStringLiteral("Cabecalho_Item"), QStringLiteral("MascaraItem"), MascaraItem);
    ini.WriteInteger(kImp, QStringLiteral("Colunas"), Colunas);
    // Commands are stored as "#code" lists so that control characters survive in a text file.
    ini.WriteString(kImp, QStringLiteral("Comando_Abrir_Gaveta"), ComandoParaTexto(ComandoAbrirGaveta));
    ini.WriteString(kImp, QStringLiteral("Comando_Corta_Papel_Completo"), ComandoParaTexto(ComandoCortaPapelCompleto));
    ini.WriteString(kImp, QStringLiteral("Comando_Corta_Papel_Parcial"), ComandoParaTexto(ComandoCortaPapelParcial));
    ini.WriteString(kImp, QStringLiteral("Comando_Incializacao"), ComandoParaTexto(ComandoInicializacao));
    ini.WriteString(kImp, QStringLiteral("Comando_Ativar_Condensado"), ComandoParaTexto(ComandoAtivarCondensado));
    ini.WriteString(kImp, QStringLiteral("Comando_Expandido_uma_Linha"), ComandoParaTexto(ComandoExpandidoUmaLinha));
    ini.WriteString(kImp, QStringLiteral("Comando_Fim_Expandido"), ComandoParaTexto(ComandoFimExpandido));
    // Items use three-digit section numbers; payments, non-fiscal entries, tables and rates use
    // two. Loading stops at the first gap, so the numbering must run unbroken from zero.
    for (size_t k = 0; k < M.ItensCupom.size(); ++k) {
        const ItemCupom &it = M.ItensCupom[k];
        const QString sec = QStringLiteral("Item_Cupom") + zeros(qint64(k), 3);
        ini.WriteString(sec, QStringLiteral("Descricao"), it.Descricao);
        ini.WriteString(sec, QStringLiteral("Codigo"), it.Codigo);
        ini.WriteString(sec, QStringLiteral("Qtd"), TextoNumeroEstadoECF(it.Qtd));
        ini.WriteString(sec, QStringLiteral("ValorUnit"), TextoNumeroEstadoECF(it.ValorUnit));
        ini.WriteInteger(sec, QStringLiteral("PosAliq"), it.PosAliq);
        ini.WriteString(sec, QStringLiteral("BaseICMS"), TextoNumeroEstadoECF(it.BaseICMS));
        ini.WriteString(sec, QStringLiteral("Desconto"), TextoNumeroEstadoECF(it.Desconto));
    }
    for (size_t k = 0; k < M.PagamentosCupom.size(); ++k) {
        const QString sec = QStringLiteral("Pagamento_Cupom") + zeros(qint64(k), 2);
        ini.WriteInteger(sec, QStringLiteral("PosFPG"), M.PagamentosCupom[k].PosFPG);
        ini.WriteString(sec, QStringLiteral("ValorPago"), TextoNumeroEstadoECF(M.PagamentosCupom[k].ValorPago));
    }
    for (size_t k = 0; k < CNFsCupom.size(); ++k) {
        const QString sec = QStringLiteral("CNF_Cupom") + zeros(qint64(k), 2);
        ini.WriteInteger(sec, QStringLiteral("PosCNF"), CNFsCupom[k].PosCNF);
        ini.WriteString(sec, QStringLiteral("Valor"), TextoNumeroEstadoECF(CNFsCupom[k].Valor));
    }
    // Payment forms and non-fiscal receipts share one layout: index, description and day total.
    const auto tabela = [&](const QString &prefixo, const std::vector<Tabela> &lista) {
        for (size_t k = 0; k < lista.size(); ++k) {
            const QString sec = prefixo + zeros(qint64(k), 2);
            ini.WriteString(sec, QStringLiteral("Indice"), lista[k].Indice);
            ini.WriteString(sec, QStringLiteral("Descricao"), lista[k].Descricao);
            ini.WriteString(sec, QStringLiteral("TotalDia"), TextoNumeroEstadoECF(lista[k].TotalDia));
        }
    };
    tabela(QStringLiteral("Forma_Pagamento"), M.ListaFormasPagamento);
    tabela(QStringLiteral("Comprovante_nao_Fiscal"), M.ListaComprovantesNaoFiscais);
    for (size_t k = 0; k < M.ListaAliquotas.size(); ++k) {
        const Aliquota &a = M.ListaAliquotas[k];
        const QString sec = QStringLiteral("Aliquota") + zeros(qint64(k), 2);
        ini.WriteString(sec, QStringLiteral("Descricao"), a.Descricao);
        ini.WriteString(sec, QStringLiteral("Aliquota"), TextoNumeroEstadoECF(a.Aliquota));
        ini.WriteBool(sec, QStringLiteral("ISS"), a.ISS);
        ini.WriteString(sec, QStringLiteral("TotalDia"), TextoNumeroEstadoECF(a.TotalDia));
    }
    // The whole file goes through a temporary one renamed into place.
    ini.Gravar();
}

void TRURoECFNaoFiscal::CarregaEstado()
{
    // On a first run the legal notice may throw and abort, and the serial number is built from the
    // clock. The three fixed rates FF, NN and II take positions 0 to 2, which AchaICMSAliquota,
    // textoAliquota and MontaLeitura count on. One cash payment form with index "01" is set up,
    // and the new state is written at once.
    if (!QFile::exists(NomeArqINI)) {
        AvisoLegal();
        fpNumSerie = QStringLiteral("RURO01NF") + agora().toString(QStringLiteral("ddMMyyhhmmss")) + u' ';
        M.DiaMovimento = agora();
        M.ListaAliquotas.clear();
        for (const char *d : {"FF", "NN", "II"})
            M.ListaAliquotas.push_back(Aliquota{Decimal(), false, Decimal(), QString::fromLatin1(d)});
        M.ListaFormasPagamento = {Tabela{QStringLiteral("DINHEIRO"), Decimal(), QStringLiteral("01")}};
        M.ListaComprovantesNaoFiscais.clear();
        SalvaEstado();
        return;
    }
    kv::ArquivoIni ini(NomeArqINI);
    ini.Carregar();
    // Any value other than "SIM" turns the notice off; a missing key keeps it on.
    m_avisoLegalSim = ini.ReadString(kVar, QStringLiteral("Aviso_Legal"), QStringLiteral("SIM")) == QStringLiteral("SIM");
    if (m_avisoLegalSim)
        AvisoLegal();
    // A machine number set by Ativar, when no ArqINI is given, wins over the file.
    if (fpNumECF.isEmpty())
        fpNumECF = ini.ReadString(kVar, QStringLiteral("NumECF"), fpNumECF);
    // Both helpers keep the current value as their default, so a missing key changes nothing. An
    // empty number text is skipped rather than read.
    const auto i = [&](const char *k, int &v) { v = ini.ReadInteger(kVar, QString::fromLatin1(k), v); };
    const auto n = [&](const char *k, Decimal &v) {
        const QString t = ini.ReadString(kVar, QString::fromLatin1(k), QString());
        if (!t.isEmpty())
            v = LerNumeroEstadoECF(t);
    };
    int estado = int(fpEstado);
    i("Estado", estado);
    // A stored state outside the range from estNaoInicializada to estNaoFiscal is ignored, and the
    // current one is kept.
    if (estado >= estNaoInicializada && estado <= estNaoFiscal)
        fpEstado = TRURoECFEstado(estado);
    fpIE = ini.ReadString(kVar, QStringLiteral("IE"), fpIE);
    fpCNPJ = ini.ReadString(kVar, QStringLiteral("CNPJ"), fpCNPJ);
    fpPAF = ini.ReadString(kVar, QStringLiteral("PAF"), fpPAF);
    fpIM = ini.ReadString(kVar, QStringLiteral("IM"), fpIM);
    fpNumSerie = ini.ReadString(kVar, QStringLiteral("NumSerie"), fpNumSerie);
    i("CRO", CRO);
    i("NumCupom", M.NumCupom);
    i("NumGNF", M.NumGNF);
    i("NumGRG", M.NumGRG);
    i("NumCDC", M.NumCDC);
    i("NumCER", M.NumCER);
    n("GrandeTotal", M.GrandeTotal);
    n("VendaBruta", M.VendaBruta);
    i("NumCCF", M.NumCCF);
    const QDate dia = LerDataEstadoECF(ini.ReadString(kVar, QStringLiteral("DiaMovimento"), QString()));
    // Only a valid date replaces the day of sales, and it is taken at midnight.
    if (dia.isValid())
        M.DiaMovimento = QDateTime(dia, QTime(0, 0));
    M.HorarioVerao = ini.ReadString(kVar, QStringLiteral("HorarioVerao"), M.HorarioVerao ? QStringLiteral("1") : QStringLiteral("0")) == QStringLiteral("1");
    i("ReducoesZ", M.ReducoesZ);
    i("LeiturasX", M.LeiturasX);
    i("COOInicial", M.COOInicial);
    i("COOFinal", M.COOFinal);
    n("SubTotal", M.SubTotal);
    n("TotalPago", M.TotalPago);
    i("CuponsCancelados", M.CuponsCancelados);
    n("CuponsCanceladosTotal", M.CuponsCanceladosTotal);
    Operador = ini.ReadString(kVar, QStringLiteral("Operador"), Operador);
    // A kept value that CupomAbertoECF does not accept as an open state reads as estLivre.
    const int deixado = ini.ReadInteger(kVar, QStringLiteral("Cupom_Deixado_Aberto"), int(estLivre));
    M.CupomDeixadoAberto = CupomAbertoECF(deixado) ? TRURoECFEstado(deixado) : estLivre;
    const auto linhas = [&](const QString &sec) {
        QStringList r;
        // Reads LIN000, LIN001 and onward until a key is missing. An empty result keeps the
        // built-in lines.
        for (int k = 0;; ++k) {
            const QString t = ini.ReadString(sec, QStringLiteral("LIN") + zeros(k, 3), kFim);
            if (t == kFim)
                return r;
            r << t;
        }
    };
    const QStringList cab = linhas(QStringLiteral("Cabecalho"));
    if (!cab.isEmpty())
        Cabecalho = cab;
    const QStringList cabItem = linhas(QStringLiteral("Cabecalho_Item"));
    if (!cabItem.isEmpty())
        CabecalhoItem = cabItem;
    MascaraItem = ini.ReadString(QStringLiteral("Cabecalho_Item"), QStringLiteral("MascaraItem"), MascaraItem);
    Colunas = ini.ReadInteger(kImp, QStringLiteral("Colunas"), Colunas);
    const auto comando = [&](const char *k, QString &c) {
        if (ini.ValueExists(kImp, QString::fromLatin1(k)))
            c = TextoParaComando(ini.ReadString(kImp, QString::fromLatin1(k), QString()));
    };
    // Drawer and cutting commands are taken from the file only when they are not already set, so a
    // value set beforehand stands. The other four commands follow the file whenever their key
    // exists.
    if (ComandoAbrirGaveta.isEmpty())
        comando("Comando_Abrir_Gaveta", ComandoAbrirGaveta);
    if (ComandoCortaPapelCompleto.isEmpty())
        comando("Comando_Corta_Papel_Completo", ComandoCortaPapelCompleto);
    if (ComandoCortaPapelParcial.isEmpty())
        comando("Comando_Corta_Papel_Parcial", ComandoCortaPapelParcial);
    comando("Comando_Incializacao", ComandoInicializacao);
    comando("Comando_Ativar_Condensado", ComandoAtivarCondensado);
    comando("Comando_Expandido_uma_Linha", ComandoExpandidoUmaLinha);
    comando("Comando_Fim_Expandido", ComandoFimExpandido);

    M.ItensCupom.clear();
    // Each loop ends at the first section that lacks its key. Items and tables need Descricao;
    // payments and non-fiscal entries need a PosFPG or PosCNF of zero or more.
    for (int k = 0;; ++k) {
        const QString sec = QStringLiteral("Item_Cupom") + zeros(k, 3);
        const QString d = ini.ReadString(sec, QStringLiteral("Descricao"), kFim);
        if (d == kFim)
            break;
        ItemCupom it;
        it.Descricao = d;
        it.Codigo = ini.ReadString(sec, QStringLiteral("Codigo"), QString());
        it.Qtd = LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("Qtd"), QStringLiteral("0")));
        it.ValorUnit = LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("ValorUnit"), QStringLiteral("0")));
        it.PosAliq = ini.ReadInteger(sec, QStringLiteral("PosAliq"), 0);
        it.BaseICMS = LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("BaseICMS"), QStringLiteral("0")));
        it.Desconto = LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("Desconto"), QStringLiteral("0")));
        M.ItensCupom.push_back(it);
    }
    M.PagamentosCupom.clear();
    for (int k = 0;; ++k) {
        const QString sec = QStringLiteral("Pagamento_Cupom") + zeros(k, 2);
        const int pos = ini.ReadInteger(sec, QStringLiteral("PosFPG"), -1);
        if (pos < 0)
            break;
        M.PagamentosCupom.push_back(
            {LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("ValorPago"), QStringLiteral("0"))), pos});
    }
    CNFsCupom.clear();
    for (int k = 0;; ++k) {
        const QString sec = QStringLiteral("CNF_Cupom") + zeros(k, 2);
        const int pos = ini.ReadInteger(sec, QStringLiteral("PosCNF"), -1);
        if (pos < 0)
            break;
        CNFsCupom.push_back({LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("Valor"), QStringLiteral("0"))), pos});
    }
    const auto tabela = [&](const QString &prefixo, std::vector<Tabela> &lista) {
        lista.clear();
        for (int k = 0;; ++k) {
            const QString sec = prefixo + zeros(k, 2);
            const QString d = ini.ReadString(sec, QStringLiteral("Descricao"), kFim);
            if (d == kFim)
                break;
            lista.push_back({d, LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("TotalDia"), QStringLiteral("0"))),
                             ini.ReadString(sec, QStringLiteral("Indice"), QString())});
        }
    };
    tabela(QStringLiteral("Forma_Pagamento"), M.ListaFormasPagamento);
    tabela(QStringLiteral("Comprovante_nao_Fiscal"), M.ListaComprovantesNaoFiscais);
    M.ListaAliquotas.clear();
    for (int k = 0;; ++k) {
        const QString sec = QStringLiteral("Aliquota") + zeros(k, 2);
        const QString d = ini.ReadString(sec, QStringLiteral("Descricao"), kFim);
        if (d == kFim)
            break;
        M.ListaAliquotas.push_back({LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("Aliquota"), QStringLiteral("0"))),
                                    ini.ReadBool(sec, QStringLiteral("ISS"), false),
                                    LerNumeroEstadoECF(ini.ReadString(sec, QStringLiteral("TotalDia"), QStringLiteral("0"))),
                                    d});
    }
    // M.Estado mirrors fpEstado, so the first snapshot after loading carries the state.
    M.Estado = fpEstado;
}

void TRURoECFNaoFiscal::AvisoLegal()
{
    const QString texto = QStringLiteral(
        "Este Emulador destina-se EXCLUSIVAMENTE para auxiliar no desenvolvimento de aplicativos para as impressoras "
        "fiscais. \r\n\r\nUsar o emulador para fins comerciais sem a devida impressão do Cupom Fiscal ou Nota Fiscal "
        "pode caracterizar crime de Sonegação Fiscal.\r\n\r\nContinua com o uso do Emulador ?");
    // Only Yes goes on. No, Cancel and the default No throw, which during Ativar ends in
    // Desativar.
    if (kv::PerguntaECF(texto, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)
        != QMessageBox::Yes)
        throw ERURoECFErro(QStringLiteral("Uso indevido do emulador"));
}

// ---- Sending and the buffer ----
void TRURoECFNaoFiscal::EnviaTexto(const QString &texto)
{
    if (!Device())
        throw ERURoECFErro(QStringLiteral("Impressora: %1 sem dispositivo.").arg(ModeloStr()));
    // The waiting flag's earlier value is put back on both paths, so a call from within
    // ImprimeLista leaves that outer flag set.
    const bool aguardando = AguardandoResposta();
    setAguardandoResposta(true);
    try {
        Device()->EnviaString(texto.toLatin1());
        // A printer off line is waited for, but not for ever.
        const QDateTime inicio = agora();
        // The text is sent once. The loop only waits for the printer to come on line, sleeping
        // IntervaloAposComando before each check, so there is always at least one pause.
        for (;;) {
            dormir(IntervaloAposComando);
            if (Device()->EmLinha(1))
                break;
            if (inicio.msecsTo(agora()) >= qint64(TempoMaximoEmLinha) * 1000)
                throw ERURoECFErro(QStringLiteral("Impressora: %1 fora de linha há mais de %2 segundos.")
                                       .arg(ModeloStr())
                                       .arg(TempoMaximoEmLinha));
        }
    } catch (...) {
        setAguardandoResposta(aguardando);
        throw;
    }
    setAguardandoResposta(aguardando);
}

void TRURoECFNaoFiscal::ImprimeLista(const QStringList &linhas)
{
    // The flag stays set across every line and is cleared when the list ends or fails. Each line
    // gets CR LF added.
    setAguardandoResposta(true);
    try {
        for (const QString &l : linhas)
            EnviaTexto(l + QStringLiteral("\r\n"));
    } catch (...) {
        setAguardandoResposta(false);
        throw;
    }
    setAguardandoResposta(false);
}

QString TRURoECFNaoFiscal::EnviaComando_ECF(const QString &cmd)
{
    // Breaks here are plain line feeds, unlike LinhaRelatorioGerencial, which turns them into CR
    // LF. The wrapped text is also stored as the response.
    const QString texto = quebraLinhas(cmd, Colunas);
    EnviaTexto(texto);
    RespostaComando = texto;
    return RespostaComando;
}

void TRURoECFNaoFiscal::abreArqBuffer()
{
    // The buffer file sits beside the state file, with the same base name and the extension BUF.
    // Lines it already holds are read into Buffer, with carriage returns stripped and empty lines
    // dropped, before the file is reopened for appending. Ativar prints such lines, so lines kept
    // from an earlier run go out at the next activation.
    const QFileInfo info(NomeArqINI);
    const QString nome = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".BUF");
    m_arqBuffer.close();
    m_arqBuffer.setFileName(nome);
    Buffer.clear();
    if (m_arqBuffer.exists()) {
        if (m_arqBuffer.open(QIODevice::ReadOnly)) {
            for (const QByteArray &l : m_arqBuffer.readAll().split('\n'))
                if (!l.isEmpty())
                    Buffer << QString::fromUtf8(l).remove(u'\r');
            m_arqBuffer.close();
        }
        if (!m_arqBuffer.open(QIODevice::WriteOnly | QIODevice::Append))
            throw ERURoECFErro(QStringLiteral("Erro ao posicionar em EOF no arquivo: ") + nome);
    } else if (!m_arqBuffer.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ERURoECFErro(QStringLiteral("Não foi possível criar o arquivo: ") + nome);
    }
}

void TRURoECFNaoFiscal::ZeraBuffer()
{
    Buffer.clear();
    if (m_arqBuffer.isOpen()) {
        // Truncating the file as well keeps lines already printed from being printed again at the
        // next activation.
        m_arqBuffer.resize(0);
        m_arqBuffer.seek(0);
    }
}

void TRURoECFNaoFiscal::GravaBuffer()
{
    // Appends Buffer to the file without clearing the file first, so callers zero the buffer
    // before building new lines. With no open file, nothing is kept.
    if (!m_arqBuffer.isOpen())
        return;
    for (const QString &l : Buffer)
        m_arqBuffer.write((l + u'\n').toUtf8());
    m_arqBuffer.flush();
}

void TRURoECFNaoFiscal::ImprimeBuffer()
{
    // The buffer is cleared only after every line has gone out; a send that throws leaves Buffer
    // as it was.
    for (const QString &l : Buffer)
        EnviaTexto(l + QStringLiteral("\r\n"));
    ZeraBuffer();
}

void TRURoECFNaoFiscal::imprimeNoBuffer(const QString &texto)
{
    // Long text is cut into Colunas-wide pieces with no word break; an empty text adds no line.
    Buffer << pedacos(texto, Colunas);
}

// ---- Layouts ----
QStringList TRURoECFNaoFiscal::MontaCabecalho()
{
    QStringList r;
    // Only the first line carries the condensed command in front. The COO shown is M.NumCupom,
    // which IniciaDocumento raises before calling this, so the header shows the new document's
    // number.
    for (int i = 0; i < Cabecalho.size(); ++i)
        r << (i == 0 ? ComandoAtivarCondensado : QString()) + centra(Cabecalho[i], Colunas);
    const QDateTime a = agora();
    // A V after the time marks daylight saving.
    r << justifica(a.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + a.toString(QStringLiteral("hh:mm:ss"))
                       + (M.HorarioVerao ? u'V' : u' ') + QStringLiteral("|COO:") + zeros(M.NumCupom, 6),
                   Colunas);
    return r;
}

QStringList TRURoECFNaoFiscal::MontaCabecalhoItem()
{
    return QStringList{centra(QStringLiteral("COMPROVANTE  * NAO FISCAL *"), Colunas)} + CabecalhoItem;
}

QStringList TRURoECFNaoFiscal::MontaRodape()
{
    QStringList r;
    r << QString(Colunas, u'-');
    // Serial and machine number are cut or padded to 21 and 3 characters, so the footer keeps its
    // layout.
    r << justifica(QStringLiteral("N.Serie ") + padR(fpNumSerie, 21) + QStringLiteral("|Maq ") + padR(fpNumECF, 3)
                       + QStringLiteral("|v0.9.0a"),
                   Colunas);
    r << justifica(QStringLiteral("Oper. ") + padR(Operador, 15) + u'|'
                       + agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss")) + (M.HorarioVerao ? u'V' : u' '),
                   Colunas);
    r << centra(QStringLiteral("** N A O   E   C U P O M   F I S C A L **"), Colunas);
    r << QString(Colunas, u'=');
    // LinhasEntreCupons blank lines feed paper between documents.
    for (int i = 0; i < LinhasEntreCupons; ++i)
        r << QString();
    return r;
}

QString TRURoECFNaoFiscal::textoAliquota(int pos) const
{
    // pos must be a valid index. The three fixed rates show their description. Other rates show S
    // or T, the rate and a percent sign, so 18 as T reads "T18.00%", exactly 7 columns.
    const Aliquota &a = M.ListaAliquotas[size_t(pos)];
    if (pos < 3)
        return centra(a.Descricao, 7);
    return centra((a.ISS ? QStringLiteral("S") : QStringLiteral("T")) + fmt(a.Aliquota, "#0.00") + u'%', 7);
}

QString TRURoECFNaoFiscal::PreencheMascara(const ItemCupom &item, int numero, const QString &unidade) const
{
    // Each letter in MascaraItem marks columns, not necessarily adjacent, which the value fills in
    // order. Short values are padded with blanks and long ones are cut at the end. Only T is
    // right-aligned, keeping its rightmost characters, so "12.50" in six T columns gives " 12.50".
    // A letter absent from the mask leaves its value out.
    QString linha = MascaraItem;
    const auto preenche = [&](QChar letra, const QString &valor, bool direita) {
        QList<int> posicoes;
        for (int i = 0; i < MascaraItem.size(); ++i)
            if (MascaraItem[i] == letra)
                posicoes << i;
        const int n = int(posicoes.size());
        QString v = valor;
        if (direita)
            v = v.size() > n ? v.right(n) : v.rightJustified(n);
        for (int k = 0; k < n; ++k)
            linha[posicoes[k]] = k < v.size() ? v[k] : u' ';
    };
    preenche(u'I', zeros(numero, 3), false);
    preenche(u'C', item.Codigo, false);
    preenche(u'D', item.Descricao, false);
    // Whole quantities print with no decimals and others with three: 2 gives "2" and 1.5 gives
    // "1.500".
    preenche(u'Q', item.Qtd.round(0) == item.Qtd ? fmt(item.Qtd, "#######0") : fmt(item.Qtd, "###0.000"), false);
    preenche(u'U', unidade, false);
    // A price with more than two decimals, such as 0.125, prints with three.
    preenche(u'V', temMaisDeDuasCasas(item.ValorUnit) ? fmt(item.ValorUnit, "####0.000") : fmt(item.ValorUnit, "#####0.00"),
             false);
    preenche(u'A', textoAliquota(item.PosAliq), false);
    preenche(u'T', fmt(ValorTotalItem(item.Qtd, item.ValorUnit), "###,##0.00"), true);
    return linha.trimmed();
}

// Quantity times price, rounded to cents with a half going to even: 3 × 0.125 = 0.375 gives 0.38,
// and 1 × 0.125 gives 0.12.
Decimal TRURoECFNaoFiscal::ValorTotalItem(const Decimal &qtd, const Decimal &valorUnit) const
{
    // ABNT NBR 5891 on exact decimals: a final 5 goes to the even cent.
    return qtd.multiply(valorUnit).round(2, kv::Rounding::HalfEven);
}

QStringList TRURoECFNaoFiscal::MontaLeitura()
{
    const int W = Colunas;
    const auto titulo = [&](const char *t) { return centra(QString::fromLatin1(t), W, u'-'); };
    const auto linha = [&](const QString &t) { return justifica(t, W); };
    const auto valor = [](const Decimal &v) { return fmt(v, "###,###,##0.00"); };
    // The day's sales are the sum of the rate totals, which are net of item and subtotal
    // discounts. That sum is printed both as the gross daily sale and as the total; M.VendaBruta
    // is not used here.
    Decimal somaDia;
    for (const Aliquota &a : M.ListaAliquotas)
        somaDia += a.TotalDia;
    QStringList r;
    r << QString(W, u'-') << titulo(" Contadores ");
    r << linha(QStringLiteral("Reducoes Z:|") + zeros(M.ReducoesZ, 4));
    r << linha(QStringLiteral("Leitura  X:|") + zeros(M.LeiturasX, 6));
    r << linha(QStringLiteral("Cancelamentos de Cupom:|") + zeros(M.CuponsCancelados, 6));
    r << linha(QStringLiteral("COO do Primeiro Cupom:|") + zeros(M.COOInicial, 6));
    r << linha(QStringLiteral("COO do Ultimo Cupom:|") + zeros(M.COOFinal, 6));
    r << titulo(" Totalizadores ");
    r << linha(QStringLiteral("Totalizador Geral:|") + valor(M.GrandeTotal));
    r << linha(QStringLiteral("Venda Bruta Diaria:|") + valor(somaDia));
    r << titulo("Total Vendido por Aliquota");
    // Fixed rates sit at positions 0 FF, 1 NN and 2 II but print in the order FF, II, NN.
    // Programmed rates from position 3 follow, each with its two-digit position.
    r << linha(QStringLiteral("Substituicao Tributaria (FF)|") + valor(totalAliquota(0)));
    r << linha(QStringLiteral("Isencao (II)|") + valor(totalAliquota(2)));
    r << linha(QStringLiteral("Nao Incidencia (NN)|") + valor(totalAliquota(1)));
    for (size_t k = 3; k < M.ListaAliquotas.size(); ++k) {
        const Aliquota &a = M.ListaAliquotas[k];
        r << linha(zeros(qint64(k), 2) + u'|' + (a.ISS ? u'S' : u'T') + fmt(a.Aliquota, "#0.00") + QStringLiteral("%|")
                   + valor(a.TotalDia));
    }
    r << linha(QStringLiteral("Total Cancelado R$|") + valor(M.CuponsCanceladosTotal));
    r << linha(QStringLiteral("T O T A L   R$|") + valor(somaDia));
    r << titulo(" Relatorio Gerencial ");
    r << linha(QStringLiteral(" Relatorio Geral:|") + zeros(M.NumCER, 6));
    r << titulo("Formas de Pagamento");
    for (const Tabela &f : M.ListaFormasPagamento)
        r << linha(f.Indice + QStringLiteral("  ") + padR(f.Descricao, 20) + u'|' + valor(f.TotalDia));
    r << titulo("Comprovantes nao Fiscal");
    for (const Tabela &c : M.ListaComprovantesNaoFiscais)
        r << linha(c.Indice + QStringLiteral("  ") + padR(c.Descricao, 20) + u'|' + valor(c.TotalDia));
    r << MontaRodape();
    return r;
}

// ---- Activation and state ----
void TRURoECFNaoFiscal::Ativar()
{
    // The base activation runs first. Serial and machine number are cleared so that CarregaEstado
    // fills them again.
    TRURoECFClass::Ativar();
    fpNumSerie.clear();
    fpNumECF.clear();
    try {
        // CRO is 1 on every activation.
        CRO = 1;
        IdentificaConsumidorRodape = true;
        if (!ArqINI.isEmpty()) {
            NomeArqINI = ArqINI;
        } else {
            // The device has no tag to number printers by: always 001.
            fpNumECF = zeros(1, 3);
            // The default state file is "RURoECF001.INI" in the program folder.
            NomeArqINI = kv::PastaPrograma() + QStringLiteral("RURoECF") + fpNumECF + QStringLiteral(".INI");
        }
        // The state is loaded before the on-line check, so the legal notice is asked even when the
        // printer is off.
        CarregaEstado();
        // Only a serial device has its queues cleared.
        if (Device() && Device()->DeviceType() == dtSerial)
            Device()->Limpar();
        if (!Device() || !Device()->EmLinha(1))
            throw ERURoECFErro(QStringLiteral("Impressora: %1 não está pronta.").arg(ModeloStr()));
        // The buffer file opens after the printer is known to be on line, so lines kept from an
        // earlier run are printed right after the start commands.
        abreArqBuffer();
        EnviaTexto(ComandoInicializacao + ComandoAtivarCondensado);
        if (!Buffer.isEmpty())
            ImprimeBuffer();
        GuardaCopia();
    } catch (...) {
        // Any failure deactivates before rethrowing, so the driver is not left partly active.
        Desativar();
        throw;
    }
}

void TRURoECFNaoFiscal::Desativar()
{
    m_arqBuffer.close();
    TRURoECFClass::Desativar();
}

TRURoECFEstado TRURoECFNaoFiscal::Estado()
{
    const TRURoECFEstado antes = fpEstado;
    // Checked on every call. Once the calendar date passes the day of sales, a blocked printer
    // needs an X reading. Any other state from estLivre up, other than one already needing X,
    // needs a Z, and an open coupon is remembered. Example: a sale still open from yesterday reads
    // as estRequerZ, with CupomDeixadoAberto set to estVenda.
    if (fpEstado >= estLivre && agora().date() > M.DiaMovimento.date()) {
        if (fpEstado == estBloqueada) {
            fpEstado = estRequerX;
        } else if (fpEstado != estRequerX) {
            // A coupon open when the day changed is not kept open: the Z
            // cancels it first.
            if (CupomAbertoECF(fpEstado))
                M.CupomDeixadoAberto = fpEstado;
            fpEstado = estRequerZ;
        }
    }
    // A printer not initialised, or in an unknown state, reads as free.
    if (fpEstado == estNaoInicializada || fpEstado == estDesconhecido)
        fpEstado = estLivre;
    // The file is written only when the state changed.
    if (fpEstado != antes)
        SalvaEstado();
    return fpEstado;
}

void TRURoECFNaoFiscal::IniciaDocumento(bool novoDia)
{
    const QDateTime a = agora();
    // A clock earlier than the day of sales stops every new document.
    if (a < M.DiaMovimento)
        throw ERURoECFErro(QStringLiteral("Erro ! A Data da Impressora: %1‚ maior do que a Data atual: %2")
                               .arg(M.DiaMovimento.date().toString(QStringLiteral("dd/MM/yyyy")),
                                    a.date().toString(QStringLiteral("dd/MM/yyyy"))));
    if (!Device() || !Device()->EmLinha(1))
        throw ERURoECFErro(QStringLiteral("Impressora: %1 não está pronta.").arg(ModeloStr()));
    // Both counters move before printing, so the header shows the new number. Undoing them is left
    // to the caller's RestauraCopia.
    ++M.NumCupom;
    M.COOFinal = M.NumCupom;
    // Only a new day, from a Z or from an X after the day changed, sets the day of sales and the
    // first COO.
    if (novoDia) {
        M.DiaMovimento = a;
        M.COOInicial = M.NumCupom;
    }
    try {
        // The order is: header printed, buffer written to its file, state saved, buffer printed.
        // If anything fails, the buffer and its file are emptied so the lines are not printed at
        // the next activation.
        ImprimeLista(MontaCabecalho());
        GravaBuffer();
        SalvaEstado();
        ImprimeBuffer();
    } catch (...) {
        ZeraBuffer();
        throw;
    }
    ZeraBuffer();
}

// ---- Tables ----
void TRURoECFNaoFiscal::CarregaAliquotas()
{
    // Rebuilt from M on each call, with one-based indices: position 0 becomes "01", matching what
    // AchaICMSAliquota gives for F.
    fpAliquotas = std::make_unique<TRURoECFAliquotas>();
    for (size_t k = 0; k < M.ListaAliquotas.size(); ++k) {
        auto *a = new TRURoECFAliquota;
        a->Indice = zeros(qint64(k) + 1, 2);
        a->Aliquota = M.ListaAliquotas[k].Aliquota;
        a->Total = M.ListaAliquotas[k].TotalDia;
        a->SetTipo(M.ListaAliquotas[k].ISS ? u'S' : u'T');
        fpAliquotas->Add(a);
    }
}

namespace {

// A base-facing table rebuilt from one of the driver's own.
template <class Registro, class Lista>
void copiaTabela(std::unique_ptr<Lista> &destino, const std::vector<TRURoECFNaoFiscal::Tabela> &origem)
{
    // Every rebuilt entry allows linked receipts, whatever was set when it was programmed.
    destino = std::make_unique<Lista>();
    for (const TRURoECFNaoFiscal::Tabela &t : origem) {
        auto *r = new Registro;
        r->Indice = t.Indice;
        r->Descricao = t.Descricao;
        r->Total = t.TotalDia;
        r->PermiteVinculado = true;
        destino->Add(r);
    }
}

} // namespace

void TRURoECFNaoFiscal::CarregaFormasPagamento()
{
    copiaTabela<TRURoECFFormaPagamento>(fpFormasPagamento, M.ListaFormasPagamento);
}

void TRURoECFNaoFiscal::CarregaComprovantesNaoFiscais()
{
    copiaTabela<TRURoECFComprovanteNaoFiscal>(fpComprovantesNaoFiscais, M.ListaComprovantesNaoFiscais);
}

TRURoECFAliquota *TRURoECFNaoFiscal::AchaICMSAliquota(QString &aliquota)
{
    const QString t = aliquota.toUpper();
    if (t.startsWith(u'F')) {
        aliquota = QStringLiteral("01");
        return nullptr;
    }
    if (t.startsWith(u'I')) {
        aliquota = QStringLiteral("03");
        return nullptr;
    }
    if (t.startsWith(u'N')) {
        aliquota = QStringLiteral("02");
        return nullptr;
    }
    if (t.startsWith(u'T'))
        aliquota = u'T' + aliquota.mid(1, 2).rightJustified(2, u'0');
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

void TRURoECFNaoFiscal::ProgramaAliquota(const Decimal &aliquota, QChar tipo, const QString &)
{
    // A rate with the same value and type that is already kept is not added twice.
    const bool iss = tipo == u'S';
    for (const Aliquota &a : M.ListaAliquotas)
        if (a.Aliquota == aliquota && a.ISS == iss)
            return;
    GuardaCopia();
    try {
        const bool ehISS = tipo.toUpper() == u'S';
        // The description is taken from NumeroGeralECF of the rate.
        M.ListaAliquotas.push_back({aliquota, ehISS, Decimal(), NumeroGeralECF(aliquota)});
        SalvaEstado();
        // The base-facing table gets the entry only if it is already loaded; otherwise the next
        // CarregaAliquotas builds it from M.
        if (fpAliquotas) {
            auto *a = new TRURoECFAliquota;
            a->Indice = zeros(fpAliquotas->Count() + 1, 2);
            a->Aliquota = aliquota;
            a->SetTipo(ehISS ? u'S' : u'T');
            fpAliquotas->Add(a);
        }
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

bool TRURoECFNaoFiscal::programaTabela(std::vector<Tabela> &lista, QString &descricao)
{
    // A description that matches an existing one, ignoring blanks and case, is refused with false.
    // Otherwise it is padded or cut to 20 and handed back through the reference, and its index is
    // the next two-digit position: "02" after one entry.
    for (const Tabela &t : lista)
        if (t.Descricao.trimmed().toUpper() == descricao.trimmed().toUpper())
            return false;
    descricao = padR(descricao, 20);
    GuardaCopia();
    try {
        lista.push_back({descricao, Decimal(), zeros(qint64(lista.size()) + 1, 2)});
        SalvaEstado();
    } catch (...) {
        RestauraCopia();
        throw;
    }
    return true;
}

void TRURoECFNaoFiscal::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    // Nothing is added to the base-facing table when the description already existed or the table
    // is not loaded yet.
    if (!programaTabela(M.ListaFormasPagamento, descricao) || !fpFormasPagamento)
        return;
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = M.ListaFormasPagamento.back().Indice;
    f->Descricao = descricao;
    f->PermiteVinculado = permiteVinculado;
    fpFormasPagamento->Add(f);
}

void TRURoECFNaoFiscal::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &)
{
    if (!programaTabela(M.ListaComprovantesNaoFiscais, descricao) || !fpComprovantesNaoFiscais)
        return;
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = M.ListaComprovantesNaoFiscais.back().Indice;
    c->Descricao = descricao;
    // An empty type or V allows linked receipts.
    c->PermiteVinculado = tipo.isEmpty() || tipo.toUpper() == QStringLiteral("V");
    fpComprovantesNaoFiscais->Add(c);
}

TRURoECFFormaPagamento *TRURoECFNaoFiscal::AchaFPGDescricao(const QString &descricao, bool buscaExata,
                                                            bool ignorarCase, bool ignorarAcentos)
{
    if (TRURoECFFormaPagamento *f = TRURoECFClass::AchaFPGDescricao(descricao, buscaExata, ignorarCase, ignorarAcentos))
        return f;
    // An unknown description is programmed on the spot and searched again. The second search can
    // find it only when the base-facing table is already loaded, since nothing is added to an
    // unloaded one.
    QString nova = descricao;
    ProgramaFormaPagamento(nova, true, QString());
    return TRURoECFClass::AchaFPGDescricao(descricao, buscaExata, ignorarCase, ignorarAcentos);
}

TRURoECFComprovanteNaoFiscal *TRURoECFNaoFiscal::AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                                  bool ignorarCase)
{
    if (TRURoECFComprovanteNaoFiscal *c = TRURoECFClass::AchaCNFDescricao(descricao, buscaExata, ignorarCase))
        return c;
    // Same as for payment forms, with the new receipt allowing linked receipts.
    QString nova = descricao;
    ProgramaComprovanteNaoFiscal(nova, QStringLiteral("V"), QString());
    return TRURoECFClass::AchaCNFDescricao(descricao, buscaExata, ignorarCase);
}

int TRURoECFNaoFiscal::AchaFormaPagamento(const QString &indice) const
{
    // Returns the position whose index equals the code exactly, or -1.
    for (size_t k = 0; k < M.ListaFormasPagamento.size(); ++k)
        if (M.ListaFormasPagamento[k].Indice == indice)
            return int(k);
    return -1;
}

// ---- The coupon ----
void TRURoECFNaoFiscal::AbreCupom()
{
    // Consumer lines and the item header are built into Buffer first. IniciaDocumento prints the
    // document header before them, so they come out under it.
    TRURoECFClass::TestaPodeAbrirCupom();
    ZeraBuffer();
    if (!Consumidor.Documento().isEmpty()) {
        Buffer << QString(Colunas, u'-') << padR(QStringLiteral("CPF/CNPJ consumidor: ") + Consumidor.Documento(), Colunas);
        if (!Consumidor.Nome().isEmpty())
            Buffer << padR(QStringLiteral("Nome: ") + Consumidor.Nome(), Colunas);
        if (!Consumidor.Endereco().isEmpty())
            Buffer << padR(QStringLiteral("Endereco: ") + Consumidor.Endereco(), Colunas);
        Buffer << QString(Colunas, u'-');
    }
    Buffer << MontaCabecalhoItem();
    GuardaCopia();
    try {
        LimpaDocumento();
        // State and CCF move inside the snapshot, so a failure in IniciaDocumento undoes both.
        fpEstado = estVenda;
        ++M.NumCCF;
        IniciaDocumento(false);
    } catch (...) {
        RestauraCopia();
        throw;
    }
    // Marked as sent only once the coupon has opened.
    Consumidor.SetEnviado(true);
}

void TRURoECFNaoFiscal::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    // Works like AbreCupom, but without the item header and without a CCF count.
    TRURoECFClass::TestaPodeAbrirCupom();
    ZeraBuffer();
    if (!cpfCnpj.trimmed().isEmpty()) {
        Buffer << QString(Colunas, u'-') << padR(QStringLiteral("CPF/CNPJ Consumidor: ") + cpfCnpj, Colunas);
        if (!nome.isEmpty())
            Buffer << padR(QStringLiteral("Nome: ") + nome, Colunas);
        if (!endereco.isEmpty())
            Buffer << padR(QStringLiteral("Endereco: ") + endereco, Colunas);
        Buffer << QString(Colunas, u'-');
    }
    GuardaCopia();
    try {
        LimpaDocumento();
        fpEstado = estNaoFiscal;
        IniciaDocumento(false);
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::RegistraItemNaoFiscal(const QString &codCNF, const Decimal &valor, const QString &obs)
{
    if (fpEstado != estNaoFiscal)
        throw ERURoECFErro(QStringLiteral("Comprovante Não Fiscal não foi aberto"));
    if (valor <= Decimal())
        throw ERURoECFErro(QStringLiteral("Erro. Parâmetros inválidos."));
    int pos = -1;
    // Matched on index; with duplicates the last one wins, because the loop does not stop early.
    for (size_t k = 0; k < M.ListaComprovantesNaoFiscais.size(); ++k)
        if (M.ListaComprovantesNaoFiscais[k].Indice == codCNF)
            pos = int(k);
    if (pos < 0)
        throw ERURoECFErro(QStringLiteral("Comprovante Não Fiscal %1 Inválido").arg(codCNF));
    ZeraBuffer();
    Buffer << justifica(zeros(qint64(CNFsCupom.size()) + 1, 3) + u'|' + M.ListaComprovantesNaoFiscais[size_t(pos)].Descricao
                            + u'|' + fmt(valor, "#,###,##0.00"),
                        Colunas);
    // The observation follows, cut into full-width pieces.
    imprimeNoBuffer(obs);
    // The line is printed before memory changes, so a failed save leaves the paper ahead of
    // memory.
    ImprimeBuffer();
    GuardaCopia();
    // CNFsCupom lies outside M and so outside the snapshot; it is copied here to be put back by
    // hand.
    const std::vector<CNFCupom> cnfs = CNFsCupom;
    try {
        M.SubTotal += valor;
        M.ListaComprovantesNaoFiscais[size_t(pos)].TotalDia += valor;
        CNFsCupom.push_back({valor, pos});
        SalvaEstado();
    } catch (...) {
        RestauraCopia();
        CNFsCupom = cnfs;
        throw;
    }
}

void TRURoECFNaoFiscal::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                  const Decimal &qtd, const Decimal &valorUnitario, const Decimal &valorDescontoAcrescimo,
                                  const QString &unidade, const QString &tipoDescontoAcrescimo,
                                  const QString &descontoAcrescimo, int)
{
    if (fpEstado != estVenda)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora nao é \"VENDA\" Cupom não Aberto"));
    // Zero or negative quantity or price, and an empty code or description, are refused.
    if (qtd <= Decimal() || valorUnitario <= Decimal() || descricao.isEmpty() || codigo.isEmpty())
        throw ERURoECFErro(QStringLiteral("Erro. Parâmetros inválidos."));
    bool ok = false;
    // The rate is a one-based position number, not a letter code: "01" is FF.
    const int n = aliquotaICMS.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > int(M.ListaAliquotas.size()))
        throw ERURoECFErro(QStringLiteral("Aliquota %1 Inválida").arg(aliquotaICMS));
    const Decimal total = ValorTotalItem(qtd, valorUnitario);
    Decimal valor, percentual;
    QString palavra = QStringLiteral("DESCONTO");
    // A value of zero or less means no discount. For a percent, 10 on an 8.99 total gives -0.899,
    // kept to three decimals, and a base of 8.09. For an amount, the percent is derived from the
    // total. Any word other than D flips both signs into a surcharge.
    if (valorDescontoAcrescimo > Decimal()) {
        if (tipoDescontoAcrescimo == QStringLiteral("%")) {
            percentual = -valorDescontoAcrescimo;
            valor = -total.multiply(valorDescontoAcrescimo).divide(Decimal(100), 3);
        } else {
            valor = -valorDescontoAcrescimo;
            percentual = -valorDescontoAcrescimo.divide(total).multiply(Decimal(100), 2);
        }
        if (descontoAcrescimo.toUpper() != QStringLiteral("D")) {
            palavra = QStringLiteral("ACRESCIMO");
            valor = -valor;
            percentual = -percentual;
        }
        // 99.99 is the largest percent accepted either way.
        if (percentual.abs() >= Decimal(100))
            throw ERURoECFErro(palavra + QStringLiteral(" maior do que 99,99%"));
    }
    ItemCupom item;
    item.Codigo = codigo;
    item.Descricao = descricao;
    item.Qtd = qtd;
    item.ValorUnit = valorUnitario;
    item.PosAliq = n - 1;
    // The net base goes to the rate total and the subtotal, while GrandeTotal and VendaBruta take
    // the gross price times quantity.
    item.BaseICMS = (total + valor).round(2);
    item.Desconto = valor;
    imprimeNoBuffer(PreencheMascara(item, int(M.ItensCupom.size()) + 1, unidade));
    if (valorDescontoAcrescimo > Decimal())
        Buffer << justifica(u'|' + palavra + u'|' + fmt(percentual, "#0.00") + QStringLiteral("%|R$ ")
                                + fmt(valor, "##,##0.00") + u'|' + fmt(item.BaseICMS, "###,##0.00"),
                            Colunas);
    // Paper is printed first and memory updated after.
    ImprimeBuffer();
    GuardaCopia();
    try {
        M.ItensCupom.push_back(item);
        const Decimal bruto = valorUnitario.multiply(qtd);
        M.GrandeTotal = (M.GrandeTotal + bruto).round(2);
        M.VendaBruta = (M.VendaBruta + bruto).round(2);
        Aliquota &a = M.ListaAliquotas[size_t(n - 1)];
        a.TotalDia = (a.TotalDia + item.BaseICMS).round(2);
        M.SubTotal = (M.SubTotal + item.BaseICMS).round(2);
        SalvaEstado();
    } catch (...) {
        // The paper already shows the item: the memory stays as it was and
        // the caller hears that it was not kept.
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::CancelaItemVendido(int numItem)
{
    if (fpEstado != estVenda)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora nao é \"VENDA\""));
    if (M.ItensCupom.empty())
        throw ERURoECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    if (numItem < 1 || numItem > int(M.ItensCupom.size()))
        throw ERURoECFErro(QStringLiteral("Item (%1) fora da Faixa.").arg(zeros(numItem, 3)));
    // A cancelled item keeps its place with quantity zero, so numbering stays and a second cancel
    // is refused.
    if (M.ItensCupom[size_t(numItem - 1)].Qtd == Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) já foi cancelado.").arg(zeros(numItem, 3)));
    EnviaTexto(QStringLiteral("CANCELADO ITEM: ") + zeros(numItem, 3) + QStringLiteral("\r\n"));
    GuardaCopia();
    try {
        ItemCupom &it = M.ItensCupom[size_t(numItem - 1)];
        // Desconto is negative for a discount, so the subtotal loses the net value: 8.99 with
        // -0.899 takes off 8.091, and the result is rounded to cents.
        M.SubTotal = (M.SubTotal - (ValorTotalItem(it.Qtd, it.ValorUnit) + it.Desconto)).round(2);
        it.Qtd = Decimal();
        Aliquota &a = M.ListaAliquotas[size_t(it.PosAliq)];
        // The rate total never goes below zero.
        a.TotalDia = std::max(Decimal(), (a.TotalDia - it.BaseICMS).round(2));
        it.BaseICMS = Decimal();
        SalvaEstado();
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::SubtotalizaCupom(const Decimal &x, const QString &)
{
    // Also allowed for an open non-fiscal receipt. A subtotal of zero or less is refused.
    if (fpEstado != estVenda && fpEstado != estNaoFiscal)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora nao é \"VENDA\" Cupom não Aberto"));
    if (M.SubTotal <= Decimal())
        throw ERURoECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    ZeraBuffer();
    Decimal razao;
    // An x below zero is a discount and one above is a surcharge; an x of zero prints only the
    // total.
    if (x != Decimal()) {
        Buffer << justifica(QStringLiteral("SUBTOTAL   R$|") + fmt(M.SubTotal, "#,###,##0.00"), Colunas);
        Buffer << justifica((x >= Decimal() ? QStringLiteral("Acrescimo") : QStringLiteral("Desconto "))
                                + QStringLiteral("  R$|") + fmt(x, "#,###,##0.00"),
                            Colunas);
        // razao spreads x over the items by gross value. For example, with a subtotal of 80.39 and
        // x of -1, an item of 49.80 takes about -0.62 into its base and its rate total.
        razao = x.abs().divide(M.SubTotal);
    }
    Buffer << expandido(justifica(QStringLiteral("TOTAL  R$|") + fmt(x + M.SubTotal, "#,###,##0.00"), ColunasExpandido()));
    ImprimeBuffer();
    GuardaCopia();
    try {
        if (razao != Decimal()) {
            // Cancelled items have quantity zero and take nothing.
            for (ItemCupom &it : M.ItensCupom) {
                Decimal parte = razao.multiply(it.Qtd).multiply(it.ValorUnit);
                if (x < Decimal())
                    parte = -parte;
                it.BaseICMS = (it.BaseICMS + parte).round(2);
                Aliquota &a = M.ListaAliquotas[size_t(it.PosAliq)];
                a.TotalDia = (a.TotalDia + parte).round(2);
            }
        }
        // The subtotal now includes x, and payment starts from zero.
        M.SubTotal = (x + M.SubTotal).round(2);
        fpEstado = estPagamento;
        M.TotalPago = Decimal();
        SalvaEstado();
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::EfetuaPagamento(const QString &codFormaPagto, const Decimal &v, const QString &observacao,
                                        bool, int)
{
    if (fpEstado != estPagamento)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora nao é \"PAGAMENTO\""));
    // No further payment is taken once the subtotal is reached.
    if (M.SubTotal <= M.TotalPago)
        throw ERURoECFErro(QStringLiteral("Total pago já foi atingido Cupom deve ser encerrado"));
    const int pos = AchaFormaPagamento(codFormaPagto);
    if (pos < 0)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento %1 Inválida").arg(codFormaPagto));
    ZeraBuffer();
    Buffer << justifica(M.ListaFormasPagamento[size_t(pos)].Descricao + u'|' + fmt(v, "#,###,##0.00"), Colunas);
    imprimeNoBuffer(observacao);
    const Decimal pago = (v + M.TotalPago).round(2);
    Decimal troco;
    // SOMA is printed when there is more than one payment or an overpayment. The change is what
    // passes the subtotal: a subtotal of 79.39 with 100 paid gives 20.61, taken back from the
    // first payment form as a negative entry.
    if (pago >= M.SubTotal) {
        if (!M.PagamentosCupom.empty() || pago > M.SubTotal)
            Buffer << justifica(QStringLiteral("SOMA  R$|") + fmt(pago, "#,###,##0.00"), Colunas);
        if (pago > M.SubTotal) {
            troco = (pago - M.SubTotal).round(2);
            Buffer << expandido(justifica(QStringLiteral("TROCO  R$|") + fmt(troco, "#,###,##0.00"), ColunasExpandido()));
        }
    }
    ImprimeBuffer();
    GuardaCopia();
    try {
        M.TotalPago = pago;
        M.ListaFormasPagamento[size_t(pos)].TotalDia += v;
        M.PagamentosCupom.push_back({v, pos});
        if (troco > Decimal()) {
            // Position 0 is the first payment form, which is cash on a fresh state file.
            M.ListaFormasPagamento[0].TotalDia -= troco;
            M.PagamentosCupom.push_back({-troco, 0});
        }
        SalvaEstado();
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::FechaCupom(const QString &observacao, int)
{
    if (fpEstado != estPagamento)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora nao é \"PAGAMENTO\"Não houve SubTotal"));
    // Payments must cover the subtotal.
    if (M.SubTotal > M.TotalPago)
        throw ERURoECFErro(QStringLiteral("Total Pago é inferior ao Total do Cupom"));
    QString obs = observacao;
    // Line breaks become CR LF, and the observation goes in as one buffer element, not wrapped.
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    ZeraBuffer();
    Buffer << obs << MontaRodape();
    ImprimeBuffer();
    Consumidor.SetEnviado(true);
    // Items, payments and subtotal stay in memory after closing; CancelaCupom and
    // AbreCupomVinculado use them as the last coupon.
    const TRURoECFEstado estado = fpEstado;
    const Decimal totalPago = M.TotalPago;
    try {
        fpEstado = estLivre;
        M.TotalPago = Decimal();
        SalvaEstado();
    } catch (...) {
        fpEstado = estado;
        M.TotalPago = totalPago;
        throw;
    }
}

void TRURoECFNaoFiscal::CancelaCupom(int)
{
    // A coupon left open on a past day is cancelled as the open coupon it
    // was.
    const TRURoECFEstado estado = M.CupomDeixadoAberto != estLivre ? M.CupomDeixadoAberto : fpEstado;
    // Refused only when there is neither an open sale or non-fiscal receipt nor any items or
    // non-fiscal entries kept from the last document.
    if (M.ItensCupom.empty() && estado != estVenda && CNFsCupom.empty() && estado != estNaoFiscal)
        throw ERURoECFErro(QStringLiteral("Último Documento não é Cupom"));
    ZeraBuffer();
    Buffer << expandido(centra(QStringLiteral("*** CUPOM CANCELADO ***"), ColunasExpandido()));
    GuardaCopia();
    try {
        // For an open sale, the total comes before the banner. For a payment or non-fiscal
        // receipt, only the footer follows. Otherwise, as for a coupon already closed, a document
        // of its own is printed under a new COO, naming the cancelled coupon as the number before
        // it.
        if (estado == estVenda) {
            Buffer.prepend(expandido(justifica(QStringLiteral("TOTAL  R$|") + fmt(M.SubTotal, "#,###,##0.00"),
                                               ColunasExpandido())));
            Buffer << MontaRodape();
        } else if (estado == estPagamento || estado == estNaoFiscal) {
            Buffer << MontaRodape();
        } else {
            ++M.NumCupom;
            Buffer = MontaCabecalho() + Buffer;
            Buffer << justifica(QStringLiteral("COO do Cupom Cancelado:|") + zeros(M.NumCupom - 1, 6), Colunas);
            Buffer << justifica(QStringLiteral("Valor da Operacao  R$:|") + fmt(M.SubTotal, "#,###,##0.00"), Colunas);
            Buffer << QString() << QStringLiteral("Nome do Consumidor:") << QString()
                   << QStringLiteral("Telefone do Cosumidor:") << QString() << MontaRodape();
        }
        ++M.CuponsCancelados;
        // Every day total that the coupon fed is taken back. This includes a change entry, whose
        // negative value adds back what it took.
        M.CuponsCanceladosTotal += M.SubTotal;
        for (const ItemCupom &it : M.ItensCupom) {
            Aliquota &a = M.ListaAliquotas[size_t(it.PosAliq)];
            a.TotalDia = (a.TotalDia - it.BaseICMS).round(2);
        }
        for (const PagamentoCupom &p : M.PagamentosCupom) {
            Tabela &f = M.ListaFormasPagamento[size_t(p.PosFPG)];
            f.TotalDia = (f.TotalDia - p.ValorPago).round(2);
        }
        for (const CNFCupom &c : CNFsCupom) {
            Tabela &k = M.ListaComprovantesNaoFiscais[size_t(c.PosCNF)];
            k.TotalDia = (k.TotalDia - c.Valor).round(2);
        }
        M.ItensCupom.clear();
        M.PagamentosCupom.clear();
        CNFsCupom.clear();
        M.CupomDeixadoAberto = estLivre;
        // On a past day the next reading turns this into estRequerZ again.
        fpEstado = estLivre;
        M.SubTotal = Decimal();
        // The buffer goes to its file before the save and is printed after it. A failure anywhere
        // empties the buffer and restores the snapshot.
        GravaBuffer();
        SalvaEstado();
        ImprimeBuffer();
    } catch (...) {
        ZeraBuffer();
        RestauraCopia();
        throw;
    }
    ZeraBuffer();
}

void TRURoECFNaoFiscal::carregaComandoGaveta()
{
    // Read fresh from the file, with a default when the key is missing.
    kv::ArquivoIni ini(NomeArqINI);
    ini.Carregar();
    ComandoAbrirGaveta = TextoParaComando(ini.ReadString(kImp, QStringLiteral("Comando_Abrir_Gaveta"), QStringLiteral("#27,#118,#150")));
}

void TRURoECFNaoFiscal::carregaComandosCorte()
{
    kv::ArquivoIni ini(NomeArqINI);
    ini.Carregar();
    ComandoCortaPapelCompleto = TextoParaComando(ini.ReadString(kImp, QStringLiteral("Comando_Corta_Papel_Completo"), QStringLiteral("#27,#119")));
    ComandoCortaPapelParcial = TextoParaComando(ini.ReadString(kImp, QStringLiteral("Comando_Corta_Papel_Parcial"), QStringLiteral("#27,#109")));
}

void TRURoECFNaoFiscal::AbreGaveta()
{
    // Loaded only when empty; if still empty after loading, nothing is sent.
    if (ComandoAbrirGaveta.isEmpty())
        carregaComandoGaveta();
    if (!ComandoAbrirGaveta.isEmpty())
        EnviaTexto(ComandoAbrirGaveta);
}

void TRURoECFNaoFiscal::CortaPapel(bool corteParcial)
{
    // Both cutting commands are reloaded when either is empty, and a pause of 100 follows the cut.
    if (ComandoCortaPapelCompleto.isEmpty() || ComandoCortaPapelParcial.isEmpty())
        carregaComandosCorte();
    const QString cmd = corteParcial ? ComandoCortaPapelParcial : ComandoCortaPapelCompleto;
    if (!cmd.isEmpty())
        EnviaTexto(cmd);
    dormir(100);
}

// ---- The day ----
void TRURoECFNaoFiscal::LeituraX()
{
    // When an X is due, the open-coupon test is skipped so the reading can run.
    if (fpEstado != estRequerX)
        TRURoECFClass::TestaPodeAbrirCupom();
    ZeraBuffer();
    // The reading is built before the counters move, so it shows the day as it stood.
    Buffer << expandido(centra(QStringLiteral("LEITURA X"), ColunasExpandido())) << MontaLeitura();
    GuardaCopia();
    try {
        // Estado() here picks up a day change; a pending Z or X makes this reading start a new
        // day.
        const TRURoECFEstado lido = Estado();
        M.ItensCupom.clear();
        M.PagamentosCupom.clear();
        CNFsCupom.clear();
        ++M.LeiturasX;
        M.TotalPago = M.SubTotal = Decimal();
        fpEstado = estLivre;
        IniciaDocumento(lido == estRequerZ || lido == estRequerX);
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::CancelaCupomDeixadoAberto()
{
    // Reading the state first lets a day change mark a coupon still open.
    Estado();
    if (M.CupomDeixadoAberto != estLivre)
        CancelaCupom(0);
}

void TRURoECFNaoFiscal::ReducaoZ(const QDateTime &)
{
    // A coupon left open is cancelled before the day closes, so the day
    // counts it as cancelled and not as sold.
    CancelaCupomDeixadoAberto();
    // Read after the cancel, so a leftover coupon no longer stands in the way.
    const TRURoECFEstado estado = Estado();
    if (estado == estBloqueada)
        throw ERURoECFErro(QStringLiteral("Dia já foi fechado. Redução Z já emitida"));
    if (estado != estLivre && estado != estRequerZ)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora não é \"LIVRE\" Cancele o último Documento"));
    ZeraBuffer();
    Buffer << expandido(centra(QStringLiteral("REDUCAO Z"), ColunasExpandido())) << MontaLeitura();
    GuardaCopia();
    try {
        M.ItensCupom.clear();
        M.PagamentosCupom.clear();
        CNFsCupom.clear();
        ++M.ReducoesZ;
        // A Z that was due from a past day frees the printer for a new day. A Z on the same day
        // blocks the printer until the date changes, when Estado turns it into estRequerX.
        if (estado == estRequerZ) {
            fpEstado = estLivre;
            M.DiaMovimento = agora();
        } else {
            fpEstado = estBloqueada;
        }
        // Day totals and day counters restart, while GrandeTotal and the document counters go on.
        M.TotalPago = M.SubTotal = M.CuponsCanceladosTotal = M.VendaBruta = Decimal();
        M.CuponsCancelados = M.NumCER = 0;
        for (Aliquota &a : M.ListaAliquotas)
            a.TotalDia = Decimal();
        for (Tabela &f : M.ListaFormasPagamento)
            f.TotalDia = Decimal();
        for (Tabela &c : M.ListaComprovantesNaoFiscais)
            c.TotalDia = Decimal();
        // As a new day, the Z document sets the day of sales and the first COO.
        IniciaDocumento(true);
    } catch (...) {
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::MudaHorarioVerao()
{
    // Flipped back if the save fails.
    M.HorarioVerao = !M.HorarioVerao;
    try {
        SalvaEstado();
    } catch (...) {
        M.HorarioVerao = !M.HorarioVerao;
        throw;
    }
}

void TRURoECFNaoFiscal::MudaHorarioVerao(bool eHorarioVerao)
{
    // Toggles only when the wanted value differs from the current one.
    if (eHorarioVerao != M.HorarioVerao)
        MudaHorarioVerao();
}

// ---- Managerial reports and linked receipts ----
void TRURoECFNaoFiscal::LimpaDocumento()
{
    // Runs when a document opens. It clears the coupon lists, so after that the earlier coupon can
    // no longer be linked or cancelled as the last coupon.
    M.ItensCupom.clear();
    M.PagamentosCupom.clear();
    CNFsCupom.clear();
    M.TotalPago = M.SubTotal = Decimal();
}

void TRURoECFNaoFiscal::abreRelatorio(const std::function<QStringList()> &cabecalho)
{
    // The snapshot comes before the counters move: a report that fails to
    // open leaves them as they were.
    GuardaCopia();
    try {
        // The header function runs here, inside the snapshot, because it raises counters.
        const QStringList linhas = cabecalho();
        ZeraBuffer();
        Buffer << linhas;
        LimpaDocumento();
        fpEstado = estRelatorio;
        IniciaDocumento(false);
    } catch (...) {
        ZeraBuffer();
        RestauraCopia();
        throw;
    }
}

void TRURoECFNaoFiscal::AbreRelatorioGerencial(int)
{
    // Allowed when the printer is free or when a Z or X is due.
    const TRURoECFEstado estado = Estado();
    if (estado != estLivre && estado != estRequerZ && estado != estRequerX)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora não é \"LIVRE\""));
    // The report clears the coupon lists: a coupon left open goes first.
    CancelaCupomDeixadoAberto();
    abreRelatorio([&] {
        ++M.NumGNF;
        ++M.NumGRG;
        ++M.NumCER;
        return QStringList{centra(QStringLiteral("GNF:") + zeros(M.NumGNF, 6) + QString(9, u' ') + QStringLiteral("GRG:")
                                      + zeros(M.NumGRG, 6),
                                  Colunas),
                           QString(Colunas, u'-'), centra(QStringLiteral("NAO E DOCUMENTO FISCAL"), Colunas),
                           expandido(centra(QStringLiteral("RELATORIO GERENCIAL"), ColunasExpandido())), QString()};
    });
}

void TRURoECFNaoFiscal::LinhaRelatorioGerencial(const QString &linha, int)
{
    // Wrapped to Colunas with CR LF breaks and sent at once, with no buffer and no state change.
    QString texto = quebraLinhas(linha, Colunas);
    texto.replace(u'\n', QStringLiteral("\r\n"));
    EnviaTexto(texto);
}

void TRURoECFNaoFiscal::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFNaoFiscal::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &,
                                           const Decimal &valor)
{
    if (coo.trimmed().isEmpty())
        throw ERURoECFErro(QStringLiteral("COO inválido"));
    if (Estado() != estLivre)
        throw ERURoECFErro(QStringLiteral("O Estado da Impressora não é \"LIVRE\""));
    // The last coupon's payments must still be in memory. Opening any document, this one included,
    // clears them, so a second linked receipt for the same coupon is refused.
    if (M.PagamentosCupom.empty())
        throw ERURoECFErro(QStringLiteral("Ultimo Documento não é Cupom"));
    // A short COO is zero-padded, so "123" becomes "000123".
    const QString numCOO = coo.trimmed().rightJustified(6, u'0');
    const int pos = AchaFormaPagamento(codFormaPagto);
    if (pos < 0)
        throw ERURoECFErro(QStringLiteral("Posição de Pagamento: %1 inválida").arg(codFormaPagto));
    const Tabela &forma = M.ListaFormasPagamento[size_t(pos)];
    const bool usada = std::any_of(M.PagamentosCupom.begin(), M.PagamentosCupom.end(),
                                   [&](const PagamentoCupom &p) { return p.PosFPG == pos; });
    if (!usada)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 não foi utilizada no Cupom anterior").arg(forma.Descricao));
    // Taken before abreRelatorio clears the coupon's subtotal.
    const Decimal totalCompra = M.SubTotal;
    abreRelatorio([&] {
        ++M.NumGNF;
        ++M.NumCDC;
        return QStringList{
            centra(QStringLiteral("GNF:") + zeros(M.NumGNF, 6) + QString(9, u' ') + QStringLiteral("CDC:") + zeros(M.NumCDC, 6),
                   Colunas),
            QString(), centra(QStringLiteral("COMPROVANTE NAO FISCAL VINCULADO"), Colunas), QString(),
            justifica(QStringLiteral("COO do documento de compra:|") + numCOO, Colunas),
            justifica(QStringLiteral("VALOR TOTAL DA COMPRA   R$:|") + fmt(totalCompra, "##,###,##0.00"), Colunas),
            justifica(padR(forma.Descricao, 23) + QStringLiteral(" R$:|") + fmt(valor, "##,###,##0.00"), Colunas),
            QString()};
    });
}

void TRURoECFNaoFiscal::FechaRelatorio()
{
    // Outside a report, nothing happens.
    if (fpEstado != estRelatorio)
        return;
    ZeraBuffer();
    Buffer << MontaRodape();
    // The footer is printed first and the state saved after; a failed save puts the report state
    // back.
    ImprimeBuffer();
    try {
        fpEstado = estLivre;
        SalvaEstado();
    } catch (...) {
        // The paper already shows the end of the report.
        fpEstado = estRelatorio;
        throw;
    }
}
