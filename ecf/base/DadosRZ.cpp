/*
 * Holds the figures of one reduction Z and turns them into the INI-style text that
 * MontaDadosReducaoZ returns. Zera leaves every counter and amount unset (-1). Drivers then fill
 * what the printer reports and add rates through AdicionaAliquota, and CalculaTotais fills only
 * the derived totals that are still unset. The text writer leaves out each unset value, so a
 * figure the printer did not report is absent rather than printed as -1. Call CalculaTotais before
 * MontaDadosReducaoZ when derived totals are wanted, since MontaDadosReducaoZ only reads the
 * fields.
 */
#include "ecf/base/DadosRZ.h"

#include "core/FormatSettings.h"
#include "platform/util/Datas.h"

namespace {

// Known means above Indefinido (-1), so zero is a known amount and -1 is not.
bool conhecido(const kv::Decimal &v)
{
    return v > TRURoECFDadosRZ::Indefinido;
}

QString valor(const kv::Decimal &v)
{
    // Two decimals with half-even rounding, then the point becomes the locale's decimal separator:
    // 12.345 gives "12.34", written "12,34" where the separator is a comma.
    QString t = v.toString(2, kv::Rounding::HalfEven);
    t.replace(u'.', FormatSettings().DecimalSeparator);
    return t;
}

QString contador(int n, int digitos)
{
    // Zero-padded to at least digitos characters, so contador(7, 6) gives "000007"; longer numbers
    // are not cut.
    return QString::number(n).rightJustified(digitos, u'0');
}

QString data(const QDateTime &dt, bool comHora)
{
    const TFormatSettings &f = FormatSettings();
    // Two-digit year with the locale's date separator, for example dd/MM/yy; comHora appends
    // hh:mm:ss with the locale's time separator.
    const QString formato = QStringLiteral("dd%1MM%1yy").arg(f.DateSeparator)
                            + (comHora ? QStringLiteral(" hh%1mm%1ss").arg(f.TimeSeparator) : QString());
    return dt.toString(formato);
}

// The index of a table entry as the key's prefix: two characters.
QString indice2(const QString &indice)
{
    // Padded with spaces or cut to exactly two characters: "1" becomes "1 " and "123" becomes
    // "12".
    return indice.leftJustified(2, u' ', true);
}

class Texto
{
public:
    void secao(const QString &nome)
    {
        // A blank line separates each section from the one before; the first section starts the
        // text without one.
        if (!m_t.isEmpty())
            linha(QString());
        linha(u'[' + nome + u']');
    }
    void linha(const QString &l) { m_t += l + QStringLiteral("\r\n"); }
    void par(const QString &chave, const QString &v) { linha(chave + QStringLiteral(" = ") + v); }
    void contador(const QString &chave, int n)
    {
        // Negative counters are unset and produce no line; known ones are padded to six digits.
        if (n >= 0)
            par(chave, ::contador(n, 6));
    }
    void valor(const QString &chave, const kv::Decimal &v)
    {
        if (conhecido(v))
            par(chave, ::valor(v));
    }
    void texto(const QString &chave, const QString &v)
    {
        if (!v.isEmpty())
            par(chave, v);
    }
    QString m_t;
};

// The sum of the known amounts among those given.
kv::Decimal somaConhecidos(std::initializer_list<kv::Decimal> valores)
{
    // Unknown amounts are skipped, so an empty or all-unknown list sums to zero.
    kv::Decimal soma;
    for (const kv::Decimal &v : valores)
        if (conhecido(v))
            soma += v;
    return soma;
}

} // namespace

void TRURoECFDadosRZ::SetDataDoMovimento(const QDateTime &valor)
{
    // Only a midnight value on the stored date is skipped; any other value stores its date and
    // drops the time.
    if (valor.date() == m_dataMovimento && valor.time() == QTime(0, 0))
        return;
    m_dataMovimento = valor.date();
}

void TRURoECFDadosRZ::Zera()
{
    // The kind lists point at the rates that m_todas holds, so all three are emptied together.
    m_icms.clear();
    m_issqn.clear();
    m_todas.Clear();
    NaoFiscais.Clear();
    RelatoriosGerenciais.Clear();
    MeiosDePagamento.Clear();
    // Counters and amounts go back to unset, which CalculaTotais and the text writer both treat as
    // missing.
    NumCOO = NumCFD = NumGNFC = NumCRO = NumCRZ = NumGRG = NumGNF = NumCFC = NumCCF = NumCDC = NumCCDC = NumNCN = -1;
    for (kv::Decimal *v : {&TotalCancelamentosISSQN, &VendaBruta, &TotalAcrescimos, &TotalDescontos, &TotalNaoTributado,
                           &GrandeTotal, &TotalAcrescimosISSQN, &TotalNaoTributadoISSQN, &TotalIsencao,
                           &TotalSubstituicaoTributaria, &TotalNaoFiscal, &TotalDescontosISSQN, &TotalCancelamentosOPNF,
                           &TotalAcrescimosOPNF, &TotalDescontosOPNF, &TotalCancelamentos, &TotalIsencaoISSQN,
                           &TotalSubstituicaoTributariaISSQN, &VendaLiquida, &TotalISSQN, &TotalICMS, &TotalTroco})
        *v = Indefinido;
    DataECF = QDateTime();
    DataHoraEmissao = QDateTime();
    m_dataMovimento = QDate();
    NumCOOInicial.clear();
    NumECF.clear();
    NumSerie.clear();
    NumSerieMFD.clear();
    NumLoja.clear();
}

void TRURoECFDadosRZ::AdicionaAliquota(TRURoECFAliquota *aliquota)
{
    m_todas.Add(aliquota);
    // Kind 'S' goes to the ISSQN list and any other kind to ICMS. Sequencia is the 1-based
    // position in that list, so adding kinds T, S, T gives 1, 1, 2.
    std::vector<TRURoECFAliquota *> &lista = aliquota->Tipo() == u'S' ? m_issqn : m_icms;
    lista.push_back(aliquota);
    aliquota->Sequencia = quint8(lista.size());
}

void TRURoECFDadosRZ::CalculaTotais()
{
    const auto soma = [](auto inicio, auto fim, auto total) {
        kv::Decimal s;
        for (auto it = inicio; it != fim; ++it)
            s += total(*it);
        return s;
    };
    // Each derived total is filled only while it is negative (unset) and its source is not empty,
    // so a value read from the printer is kept.
    if (TotalNaoFiscal < kv::Decimal() && !NaoFiscais.Vazia()) {
        TotalNaoFiscal = kv::Decimal();
        for (int i = 0; i < NaoFiscais.Count(); ++i)
            TotalNaoFiscal += NaoFiscais.Objects(i)->Total;
    }
    const auto totalAliquota = [](const TRURoECFAliquota *a) { return a->Total; };
    if (TotalICMS < kv::Decimal() && !m_icms.empty())
        TotalICMS = soma(m_icms.begin(), m_icms.end(), totalAliquota);
    if (TotalISSQN < kv::Decimal() && !m_issqn.empty())
        TotalISSQN = soma(m_issqn.begin(), m_issqn.end(), totalAliquota);
    // Example: one ICMS rate totalling 100, one ISSQN rate totalling 50 and TotalDescontos 10,
    // with the rest unset, give TotalICMS 100, TotalISSQN 50 and VendaBruta 10 + 100 + 50 = 160.
    if (VendaBruta < kv::Decimal()) {
        kv::Decimal bruta = somaConhecidos({TotalIsencao, TotalNaoTributado, TotalSubstituicaoTributaria, TotalDescontos,
                                            TotalCancelamentos, TotalIsencaoISSQN, TotalNaoTributadoISSQN,
                                            TotalSubstituicaoTributariaISSQN, TotalDescontosISSQN,
                                            TotalCancelamentosISSQN});
        for (int i = 0; i < m_todas.Count(); ++i)
            bruta += m_todas.Objects(i)->Total;
        // A sum of zero or less leaves VendaBruta unset, and then VendaLiquida is not derived
        // either.
        if (bruta > kv::Decimal())
            VendaBruta = bruta;
    }
    // TotalISSQN is filled above first, so it is deducted here; in the example, 160 - 10 - 50
    // gives VendaLiquida 100.
    if (VendaLiquida < kv::Decimal() && conhecido(VendaBruta))
        VendaLiquida = VendaBruta
                       - somaConhecidos({TotalCancelamentos, TotalDescontos, TotalISSQN, TotalCancelamentosISSQN,
                                         TotalDescontosISSQN, TotalSubstituicaoTributariaISSQN, TotalNaoTributadoISSQN,
                                         TotalIsencaoISSQN});
}

QString TRURoECFDadosRZ::MontaDadosReducaoZ() const
{
    Texto t;
    t.secao(QStringLiteral("ECF"));
    // Null or zero dates are left out, like every other unset value.
    if (!kv::ehDataZero(DataECF))
        t.par(QStringLiteral("DataECF"), data(DataECF, false));
    if (m_dataMovimento.isValid())
        t.par(QStringLiteral("DataMovimento"), data(QDateTime(m_dataMovimento, QTime(0, 0)), false));
    if (!kv::ehDataZero(DataHoraEmissao))
        t.par(QStringLiteral("DataHoraEmissao"), data(DataHoraEmissao, true));
    t.texto(QStringLiteral("NumSerie"), NumSerie);
    t.texto(QStringLiteral("NumSerieMFD"), NumSerieMFD);
    t.texto(QStringLiteral("NumECF"), NumECF);
    t.texto(QStringLiteral("NumLoja"), NumLoja);
    t.texto(QStringLiteral("NumCOOInicial"), NumCOOInicial);
    t.contador(QStringLiteral("NumCOO"), NumCOO);
    t.contador(QStringLiteral("NumCRZ"), NumCRZ);
    t.contador(QStringLiteral("NumCRO"), NumCRO);
    t.contador(QStringLiteral("NumGNF"), NumGNF);
    t.contador(QStringLiteral("NumCCF"), NumCCF);
    t.contador(QStringLiteral("NumCFD"), NumCFD);
    t.contador(QStringLiteral("NumCDC"), NumCDC);
    t.contador(QStringLiteral("NumGRG"), NumGRG);
    t.contador(QStringLiteral("NumNFC"), NumGNFC);
    t.contador(QStringLiteral("NumGNFC"), NumGNFC);
    t.contador(QStringLiteral("NumCFC"), NumCFC);
    t.contador(QStringLiteral("NumNCN"), NumNCN);
    t.contador(QStringLiteral("NumCCDC"), NumCCDC);

    t.secao(QStringLiteral("Totalizadores"));
    t.valor(QStringLiteral("VendaBruta"), VendaBruta);
    t.valor(QStringLiteral("VendaLiquida"), VendaLiquida);
    t.valor(QStringLiteral("GrandeTotal"), GrandeTotal);
    t.valor(QStringLiteral("TotalDescontos"), TotalDescontos);
    t.valor(QStringLiteral("TotalCancelamentos"), TotalCancelamentos);
    t.valor(QStringLiteral("TotalAcrescimos"), TotalAcrescimos);
    t.valor(QStringLiteral("TotalDescontosISSQN"), TotalDescontosISSQN);
    t.valor(QStringLiteral("TotalCancelamentosISSQN"), TotalCancelamentosISSQN);
    t.valor(QStringLiteral("TotalAcrescimosISSQN"), TotalAcrescimosISSQN);
    t.valor(QStringLiteral("TotalNaoFiscal"), TotalNaoFiscal);
    t.valor(QStringLiteral("TotalDescontosOPNF"), TotalDescontosOPNF);
    t.valor(QStringLiteral("TotalCancelamentosOPNF"), TotalCancelamentosOPNF);
    t.valor(QStringLiteral("TotalAcrescimosOPNF"), TotalAcrescimosOPNF);
    t.valor(QStringLiteral("TotalTroco"), TotalTroco);

    if (!m_todas.Vazia()) {
        t.secao(QStringLiteral("Aliquotas"));
        for (int i = 0; i < m_todas.Count(); ++i) {
            const TRURoECFAliquota *a = m_todas.Objects(i);
            // The rate times 100 with no decimals, zero-padded and cut to four characters: a
            // product of 700 gives "0700". With the two-digit position and the kind in front, the
            // third rate, of kind T, at 1800 gets the key "03T1800".
            const QString percentual =
                QString::number(a->Aliquota.multiply(100, 0, kv::Rounding::HalfEven).toInt64()).rightJustified(4, u'0').left(4);
            t.par(contador(i + 1, 2) + a->Tipo() + percentual, valor(a->Total));
        }
    }

    t.secao(QStringLiteral("OutrasICMS"));
    t.valor(QStringLiteral("TotalICMS"), TotalICMS);
    t.valor(QStringLiteral("TotalISSQN"), TotalISSQN);
    t.valor(QStringLiteral("TotalSubstituicaoTributaria"), TotalSubstituicaoTributaria);
    t.valor(QStringLiteral("TotalNaoTributado"), TotalNaoTributado);
    t.valor(QStringLiteral("TotalIsencao"), TotalIsencao);
    t.valor(QStringLiteral("TotalSubstituicaoTributariaISSQN"), TotalSubstituicaoTributariaISSQN);
    t.valor(QStringLiteral("TotalNaoTributadoISSQN"), TotalNaoTributadoISSQN);
    t.valor(QStringLiteral("TotalIsencaoISSQN"), TotalIsencaoISSQN);

    if (!NaoFiscais.Vazia()) {
        t.secao(QStringLiteral("NaoFiscais"));
        for (int i = 0; i < NaoFiscais.Count(); ++i) {
            const TRURoECFComprovanteNaoFiscal *c = NaoFiscais.Objects(i);
            // All totals come first, keyed by the two-character index and the description. All
            // counters follow, keyed CON_ plus the description and padded to four digits.
            t.par(indice2(c->Indice) + u'_' + c->Descricao, valor(c->Total));
        }
        for (int i = 0; i < NaoFiscais.Count(); ++i) {
            const TRURoECFComprovanteNaoFiscal *c = NaoFiscais.Objects(i);
            t.par(QStringLiteral("CON_") + c->Descricao, contador(c->Contador, 4));
        }
    }
    // A blank line follows the OutrasICMS or NaoFiscais block even when no later section is
    // written.
    t.linha(QString());

    if (!RelatoriosGerenciais.Vazia()) {
        t.secao(QStringLiteral("RelatoriosGerenciais"));
        for (int i = 0; i < RelatoriosGerenciais.Count(); ++i) {
            const TRURoECFRelatorioGerencial *r = RelatoriosGerenciais.Objects(i);
            // Managerial reports carry only their four-digit counter, with no amount.
            t.par(indice2(r->Indice) + u'_' + r->Descricao, contador(r->Contador, 4));
        }
    }
    if (!MeiosDePagamento.Vazia()) {
        t.secao(QStringLiteral("MeiosDePagamento"));
        for (int i = 0; i < MeiosDePagamento.Count(); ++i) {
            const TRURoECFFormaPagamento *f = MeiosDePagamento.Objects(i);
            t.par(indice2(f->Indice) + u'_' + f->Descricao, valor(f->Total));
        }
    }
    // Every line, the last included, ends with CR LF.
    return t.m_t;
}
