// The FiscNET tables (tax rates, payment forms, non-fiscal receipts,
// managerial reports): loaded code by code, totalled from the day's
// registers and programmed; the rate text turned into the printer's code;
// and the data of the last reduction from the printer's reduction record.

#include "ecf/fiscnet/TRURoECFFiscNET.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/util/BaseException.h"

namespace {

// Tells an expected refusal from any other failure by searching the text that MensagemDeECF draws
// from the exception, so a code such as "11017" is matched wherever it appears in the message.
bool contem(const std::exception &e, const char *texto)
{
    return MensagemDeECF(e).contains(QLatin1StringView(texto));
}

// Pads with a leading zero to two digits, e.g. 7 gives "07" and 14 gives "14"; a longer number is
// kept whole, not cut.
QString doisDigitos(int n) { return QString::number(n).rightJustified(2, u'0'); }

// A number of the printer's texts; `ok` false when it is none.
int numero(const QString &texto, bool *ok)
{
    // Surrounding spaces are dropped first, so " 5 " gives 5; empty or non-numeric text sets ok to
    // false and gives 0.
    return texto.trimmed().toInt(ok);
}

// A field of the reduction record, positions from 1; beyond the end: empty.
QString campo(const QString &r, int de, int tamanho) { return r.mid(de - 1, tamanho); }

// An amount in hundredths; `padrao` when the field is no number.
kv::Decimal centesimos(const QString &c, const kv::Decimal &padrao)
{
    // An empty field, for instance one past the end of a short record, fails the parse and yields
    // padrao.
    bool ok = false;
    const qint64 n = c.trimmed().toLongLong(&ok);
    // Integer hundredths become money at two decimals, e.g. "000000000012345" gives 12345 / 100 =
    // 123.45.
    return ok ? kv::Decimal(n).divide(kv::Decimal(100), 2) : padrao;
}

// Like centesimos without the scaling, e.g. "000123" gives 123 and a blank field gives padrao.
int inteiroOu(const QString &c, int padrao)
{
    bool ok = false;
    const int n = c.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

} // namespace

// ---- Loading ----
namespace {

// Sends the read command for each code; a "not defined" answer skips the
// code, any other failure frees the list and ends the load.
template <class Lista>
void carregaTabela(TRURoECFFiscNET &ecf, std::unique_ptr<Lista> &lista, const std::vector<int> &codigos,
                   const QString &comando, const QString &parametro, const char *naoDefinido,
                   const std::function<void()> &adiciona)
{
    // One round trip per code: the parameter is set on FNCMD before sending, and adiciona reads
    // the answer from FNRES afterwards.
    for (int codigo : codigos) {
        try {
            ecf.FNCMD().SetComando(comando);
            ecf.FNCMD().AdicionaParamInteiro(parametro, codigo);
            ecf.EnviaComando(QString());
            adiciona();
        } catch (const std::exception &e) {
            // Failures are matched by message text; naoDefinido marks a code with no entry, which
            // is skipped without ending the load.
            if (contem(e, naoDefinido))
                continue;
            // Left unset, so the next use loads it anew.
            lista.reset();
            // Codes after the failing one are not tried, and entries added before it go with the
            // freed list.
            return;
        }
    }
}

// Both ends are included, so faixa(0, 15) gives the 16 codes 0..15.
std::vector<int> faixa(int de, int ate)
{
    std::vector<int> r;
    for (int i = de; i <= ate; ++i)
        r.push_back(i);
    return r;
}

} // namespace

void TRURoECFFiscNET::CarregaAliquotas()
{
    TRURoECFClass::CarregaAliquotas();
    carregaTabela(*this, fpAliquotas, faixa(0, 15), QStringLiteral("LeAliquota"),
                  QStringLiteral("CodAliquotaProgramavel"), "ErroCMDAliquotaNaoCarregada", [this] {
                      kv::Decimal valor;
                      QString texto = FNRES().Valor(QStringLiteral("PercentualAliquota")).trimmed();
                      // The printer sends the percentage with a comma, e.g. "18,00", and tryParse
                      // needs "18.00".
                      texto.replace(u',', u'.');
                      if (!kv::Decimal::tryParse(texto, &valor))
                          throw kv::EConvertError(QStringLiteral("'") + texto
                                                  + QStringLiteral("' is not a valid floating point value"));
                      auto a = std::make_unique<TRURoECFAliquota>();
                      a->Indice = FNRES().Valor(QStringLiteral("CodAliquotaProgramavel"));
                      a->Aliquota = valor;
                      const QString icms = FNRES().Valor(QStringLiteral("AliquotaICMS")).toUpper();
                      // An AliquotaICMS value starting with F or N (a false or no) makes the rate
                      // 'S'; anything else makes it 'T', the same flag ProgramaAliquota sends.
                      a->SetTipo(icms.startsWith(u'F') || icms.startsWith(u'N') ? u'S' : u'T');
                      fpAliquotas->Add(a.release());
                  });
}

void TRURoECFFiscNET::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    // Code -2 is asked first, so when it answers its entry is list position 0, which
    // LerTotaisFormaPagamento reads from TotalDiaDinheiro; then codes 0 to 14 follow.
    std::vector<int> codigos{-2};
    for (int i = 0; i <= 14; ++i)
        codigos.push_back(i);
    carregaTabela(*this, fpFormasPagamento, codigos, QStringLiteral("LeMeioPagamento"),
                  QStringLiteral("CodMeioPagamentoProgram"), "ErroCMDFormaPagamentoIndefinida", [this] {
                      auto f = std::make_unique<TRURoECFFormaPagamento>();
                      f->Indice = FNRES().Valor(QStringLiteral("CodMeioPagamentoProgram"));
                      f->Descricao = FNRES().Valor(QStringLiteral("NomeMeioPagamento"));
                      const QString v = FNRES().Valor(QStringLiteral("PermiteVinculado")).toUpper();
                      // Only a value starting with T or Y allows a linked receipt; any other text,
                      // empty included, does not.
                      f->PermiteVinculado = v.startsWith(u'T') || v.startsWith(u'Y');
                      fpFormasPagamento->Add(f.release());
                  });
}

void TRURoECFFiscNET::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    // Codes 0 to 14, the same span that primeiroIndiceValido searches for their day totals.
    carregaTabela(*this, fpComprovantesNaoFiscais, faixa(0, 14), QStringLiteral("LeNaoFiscal"),
                  QStringLiteral("CodNaoFiscal"), "ErroCMDNaoFiscalIndefinido", [this] {
                      auto c = std::make_unique<TRURoECFComprovanteNaoFiscal>();
                      c->Indice = FNRES().Valor(QStringLiteral("CodNaoFiscal"));
                      c->Descricao = FNRES().Valor(QStringLiteral("NomeNaoFiscal"));
                      fpComprovantesNaoFiscais->Add(c.release());
                  });
}

void TRURoECFFiscNET::CarregaRelatoriosGerenciais()
{
    TRURoECFClass::CarregaRelatoriosGerenciais();
    // Managerial reports take codes 0 to 19, a wider span than the other tables.
    carregaTabela(*this, fpRelatoriosGerenciais, faixa(0, 19), QStringLiteral("LeGerencial"),
                  QStringLiteral("CodGerencial"), "ErroCMDGerencialNaoDefinido", [this] {
                      auto r = std::make_unique<TRURoECFRelatorioGerencial>();
                      r->Indice = FNRES().Valor(QStringLiteral("CodGerencial"));
                      r->Descricao = FNRES().Valor(QStringLiteral("NomeGerencial"));
                      fpRelatoriosGerenciais->Add(r.release());
                  });
}

// ---- Day totals ----
namespace {

// The first index nn whose register answers: "11017" moves on, anything
// else is raised. The printers keep at most 15 programmable entries (codes
// 0 to 14), so the first valid index lies within 00..14; a printer that
// refuses them all gets a clear error instead of an endless search.
int primeiroIndiceValido(TRURoECFFiscNET &ecf, const QString &registrador)
{
    // At most UltimoIndiceTotal + 1 = 15 reads, one per index 00..14.
    for (int n = 0; n <= TRURoECFFiscNET::UltimoIndiceTotal; ++n) {
        try {
            // The amount read is thrown away; only whether the register answers counts. If [00]
            // and [01] raise 11017 and [02] answers, the result is 2.
            ecf.LeMoeda(registrador + u'[' + doisDigitos(n) + u']');
            return n;
        } catch (const std::exception &e) {
            if (!contem(e, "11017"))
                throw;
        }
    }
    // Reached only when each of the 15 indexes gave 11017.
    throw ERURoECFErro(QStringLiteral("A impressora ") + ecf.ModeloStr() + QStringLiteral(" recusou os registradores ")
                       + registrador + QStringLiteral("[00] a ") + registrador + u'['
                       + doisDigitos(TRURoECFFiscNET::UltimoIndiceTotal) + QStringLiteral("]: nenhum índice válido"));
}

} // namespace

void TRURoECFFiscNET::LerTotaisAliquota()
{
    TRURoECFAliquotas *lista = GetAliquotas();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFAliquota *a = lista->Objects(i);
        // The register is named by the entry's own code, trimmed and not padded, e.g. Indice " 3"
        // gives "TotalDiaValorAliquota[3]".
        a->Total = LeMoeda(QStringLiteral("TotalDiaValorAliquota[") + a->Indice.trimmed() + u']');
    }
}

void TRURoECFFiscNET::LerTotaisFormaPagamento()
{
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    // 99 means not yet searched; the index found is kept in the member, so later calls skip the
    // search.
    if (IndiceMeioPagamento == 99)
        IndiceMeioPagamento = primeiroIndiceValido(*this, QStringLiteral("TotalDiaMeioPagamento"));
    for (int k = 0; k < lista->Count(); ++k) {
        // Totals go by list position, not by Indice: position 0 is cash, and position k reads
        // IndiceMeioPagamento + k - 1, e.g. index 1 and k = 3 give "TotalDiaMeioPagamento[03]".
        lista->Objects(k)->Total = k == 0 ? LeMoeda(QStringLiteral("TotalDiaDinheiro"))
                                          : LeMoeda(QStringLiteral("TotalDiaMeioPagamento[")
                                                    + doisDigitos(IndiceMeioPagamento + k - 1) + u']');
    }
}

void TRURoECFFiscNET::LerTotaisComprovanteNaoFiscal()
{
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    if (IndiceNaoFiscal == 99)
        IndiceNaoFiscal = primeiroIndiceValido(*this, QStringLiteral("TotalDiaNaoFiscal"));
    for (int i = 0; i < lista->Count(); ++i) {
        // Position i reads IndiceNaoFiscal + i for both the total and the counter, e.g. index 0
        // and i = 2 give TotalDiaNaoFiscal[02] and CON[02].
        const QString m = doisDigitos(IndiceNaoFiscal + i);
        TRURoECFComprovanteNaoFiscal *c = lista->Objects(i);
        c->Total = LeMoeda(QStringLiteral("TotalDiaNaoFiscal[") + m + u']');
        c->Contador = LeInteiro(QStringLiteral("CON[") + m + u']');
    }
}

void TRURoECFFiscNET::LerTotaisRelatoriosGerenciais()
{
    TRURoECFRelatoriosGerenciais *lista = GetRelatoriosGerenciais();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFRelatorioGerencial *r = lista->Objects(i);
        // Indice is used as it stands, neither trimmed nor padded.
        r->Contador = LeInteiro(QStringLiteral("CER[") + r->Indice + u']');
    }
}

// ---- Programming ----
void TRURoECFFiscNET::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    QChar t = tipo.toUpper();
    // Any kind other than S or T is treated as T, so the rate is sent with AliquotaICMS true.
    if (t != u'S' && t != u'T')
        t = u'T';
    const QString descricao =
        (t == u'T' ? QStringLiteral("ICMS: ") : QStringLiteral("ISS: ")) + NumeroGeralECF(aliquota) + u'%';
    bool ok = false;
    const int codigo = numero(posicao, &ok);
    FNCMD().SetComando(QStringLiteral("DefineAliquota"));
    FNCMD().AdicionaParamLogico(QStringLiteral("AliquotaICMS"), t == u'T');
    // A position that is not a number is sent as -1 rather than left out.
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodAliquotaProgramavel"), ok ? codigo : -1);
    FNCMD().AdicionaParamTexto(QStringLiteral("DescricaoAliquota"), descricao);
    FNCMD().AdicionaParamValor(QStringLiteral("PercentualAliquota"), aliquota);
    EnviaComando(QString());
    // The new entry is added only when the table is already loaded; its code comes from the
    // answer, so the code the printer chose is the one recorded.
    if (fpAliquotas) {
        auto a = std::make_unique<TRURoECFAliquota>();
        a->Indice = FNRES().Valor(QStringLiteral("CodAliquotaProgramavel"));
        a->Aliquota = aliquota;
        a->SetTipo(t);
        fpAliquotas->Add(a.release());
    }
}

void TRURoECFFiscNET::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    bool ok = false;
    const int codigo = numero(posicao, &ok);
    FNCMD().SetComando(QStringLiteral("DefineMeioPagamento"));
    // Unlike the rate and non-fiscal commands, a missing, non-numeric or negative position leaves
    // the parameter out entirely.
    if (ok && codigo >= 0)
        FNCMD().AdicionaParamInteiro(QStringLiteral("CodMeioPagamentoProgram"), codigo);
    // The description is sent with up to 80 characters and the name with up to 16, while the list
    // entry keeps the full text.
    FNCMD().AdicionaParamTexto(QStringLiteral("DescricaoMeioPagamento"), descricao.left(80));
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeMeioPagamento"), descricao.left(16));
    FNCMD().AdicionaParamLogico(QStringLiteral("PermiteVinculado"), permiteVinculado);
    EnviaComando(QString());
    if (fpFormasPagamento) {
        auto f = std::make_unique<TRURoECFFormaPagamento>();
        f->Indice = FNRES().Valor(QStringLiteral("CodMeioPagamentoProgram"));
        f->Descricao = descricao;
        f->PermiteVinculado = permiteVinculado;
        fpFormasPagamento->Add(f.release());
    }
}

void TRURoECFFiscNET::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao)
{
    bool ok = false;
    const int codigo = numero(posicao, &ok);
    // An empty kind counts as a space and so sends TipoNaoFiscal true.
    const QChar primeiro = tipo.isEmpty() ? QChar(u' ') : tipo.at(0).toUpper();
    FNCMD().SetComando(QStringLiteral("DefineNaoFiscal"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodNaoFiscal"), ok ? codigo : -1);
    FNCMD().AdicionaParamTexto(QStringLiteral("DescricaoNaoFiscal"), descricao);
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeNaoFiscal"), descricao);
    // Only '-', '0' or 'F' as the first character send false; any other first character sends
    // true.
    FNCMD().AdicionaParamLogico(QStringLiteral("TipoNaoFiscal"),
                                !(primeiro == u'-' || primeiro == u'0' || primeiro == u'F'));
    EnviaComando(QString());
    if (fpComprovantesNaoFiscais) {
        auto c = std::make_unique<TRURoECFComprovanteNaoFiscal>();
        c->Indice = FNRES().Valor(QStringLiteral("CodNaoFiscal"));
        c->Descricao = descricao;
        fpComprovantesNaoFiscais->Add(c.release());
    }
}

void TRURoECFFiscNET::ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao)
{
    bool ok = false;
    const int codigo = numero(posicao, &ok);
    FNCMD().SetComando(QStringLiteral("DefineGerencial"));
    if (ok && codigo >= 0)
        FNCMD().AdicionaParamInteiro(QStringLiteral("CodGerencial"), codigo);
    FNCMD().AdicionaParamTexto(QStringLiteral("DescricaoGerencial"), descricao);
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeGerencial"), descricao);
    EnviaComando(QString());
    if (fpRelatoriosGerenciais) {
        auto r = std::make_unique<TRURoECFRelatorioGerencial>();
        r->Indice = FNRES().Valor(QStringLiteral("CodGerencial"));
        r->Descricao = descricao;
        fpRelatoriosGerenciais->Add(r.release());
    }
}

TRURoECFAliquota *TRURoECFFiscNET::AchaICMSAliquota(QString &aliquota)
{
    // A T code is reduced to T plus its number: the two characters after T are read, so "T03" and
    // "T3" both become "T3".
    if (!aliquota.isEmpty() && aliquota.at(0).toUpper() == u'T') {
        bool ok = false;
        const int n = aliquota.mid(1, 2).toInt(&ok);
        if (!ok)
            GeraErro(ERURoECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + aliquota));
        aliquota = u'T' + QString::number(n);
    }
    // The lookup uses the reduced text, before the special kinds below are rewritten.
    TRURoECFAliquota *achada = TRURoECFClass::AchaICMSAliquota(aliquota);
    // After the lookup, the caller's text is turned into the printer's code for the special kinds;
    // the two-letter forms come first, or "FS" would match F and become -2. Any other text keeps
    // its value.
    if (aliquota.startsWith(u"FS"))
        aliquota = QStringLiteral("-11");
    else if (aliquota.startsWith(u"NS"))
        aliquota = QStringLiteral("-13");
    else if (aliquota.startsWith(u"IS"))
        aliquota = QStringLiteral("-12");
    else if (aliquota.startsWith(u'F'))
        aliquota = QStringLiteral("-2");
    else if (aliquota.startsWith(u'I'))
        aliquota = QStringLiteral("-3");
    else if (aliquota.startsWith(u'N'))
        aliquota = QStringLiteral("-4");
    return achada;
}

// ---- The last reduction ----
QString TRURoECFFiscNET::DadosUltimaReducaoZ()
{
    IniciaDadosRZ();
    TRURoECFAliquotas *aliquotas = GetAliquotas();
    TRURoECFComprovantesNaoFiscais *naoFiscais = GetComprovantesNaoFiscais();
    TRURoECFDadosRZ &rz = DadosRZ;
    // When a component owns this driver, the counters are read through it; otherwise they are read
    // directly.
    TRURoECF *comp = TRURoECF::GetECFComponente(this);

    // Each reading runs alone, so one failing reading leaves its preset value and the others still
    // run.
    const auto semErro = [](const std::function<void()> &leitura) {
        try {
            leitura();
        } catch (const std::exception &) {
            // The reading's failure value stays; the record below still
            // gives the rest.
        }
    };
    // The failure values are set before each reading, so a failed one leaves -1, an invalid date
    // or Indefinido.
    rz.NumCRZ = -1;
    semErro([&] { rz.NumCRZ = inteiroOu(comp ? comp->NumCRZ() : NumCRZ(), -1); });
    rz.NumCRO = -1;
    semErro([&] { rz.NumCRO = inteiroOu(comp ? comp->NumCRO() : NumCRO(), -1); });
    rz.DataHoraEmissao = QDateTime();
    semErro([&] { rz.DataHoraEmissao = DataHoraUltimaReducaoZ(); });
    rz.VendaBruta = TRURoECFDadosRZ::Indefinido;
    // The register is indexed by the CRZ just read.
    semErro([&] { rz.VendaBruta = LeMoeda(QStringLiteral("VendaBrutaReducao[%1]").arg(rz.NumCRZ)); });

    const QString r = LeTexto(QStringLiteral("DadosUltimaReducaoZ"));
    const kv::Decimal unset = TRURoECFDadosRZ::Indefinido;
    const auto copiaAliquota = [&](const TRURoECFAliquota *a, const kv::Decimal &total) {
        auto nova = std::make_unique<TRURoECFAliquota>();
        nova->Assign(*a);
        nova->Total = total;
        rz.AdicionaAliquota(nova.release());
    };

    // Fields count from 1: the grand total spans 3..20, cancellations 21..34 and discounts 35..48,
    // the same in both record layouts.
    rz.GrandeTotal = centesimos(campo(r, 3, 18), unset);
    rz.TotalCancelamentos = centesimos(campo(r, 21, 14), unset);
    rz.TotalDescontos = centesimos(campo(r, 35, 14), unset);
    // A trimmed length of exactly 468 selects this layout; any other length uses the other one.
    if (r.trimmed().size() == 468) {
        rz.TotalAcrescimos = centesimos(campo(r, 63, 14), unset);
        rz.VendaBruta = centesimos(campo(r, 77, 14), unset);
        for (int k = 0; k < aliquotas->Count(); ++k)
            copiaAliquota(aliquotas->Objects(k), centesimos(campo(r, 155 + 14 * k, 14), kv::Decimal()));
        rz.TotalSubstituicaoTributaria = centesimos(campo(r, 395, 14), unset);
        rz.TotalIsencao = centesimos(campo(r, 409, 14), unset);
        rz.TotalNaoTributado = centesimos(campo(r, 423, 14), unset);
        rz.NumCOO = inteiroOu(campo(r, 451, 6), -1);
        // With "yy" the year parses into the 1900s, so addYears(100) moves it: "150324" gives
        // 15/03/1924 and then 2024. An invalid date stays invalid.
        const QDate data = QDate::fromString(campo(r, 463, 2) + u'/' + campo(r, 465, 2) + u'/' + campo(r, 467, 2),
                                             QStringLiteral("dd/MM/yy"))
                               .addYears(100);
        if (data.isValid()) {
            rz.DataHoraEmissao = QDateTime(data, QTime(0, 0));
            rz.SetDataDoMovimento(rz.DataHoraEmissao);
        } else {
            rz.DataHoraEmissao = QDateTime();
        }
        // Net sales are set only when all three amounts are known, e.g. 1000.00 - 20.00 - 5.00 =
        // 975.00.
        if (rz.VendaBruta != unset && rz.TotalDescontos != unset && rz.TotalCancelamentos != unset)
            rz.VendaLiquida = rz.VendaBruta - rz.TotalDescontos - rz.TotalCancelamentos;
        // This layout holds no ISSQN figure, so the total is zero.
        rz.TotalISSQN = kv::Decimal();
    } else {
        for (int k = 0; k < aliquotas->Count(); ++k) {
            const TRURoECFAliquota *a = aliquotas->Objects(k);
            bool ok = false;
            // The field follows the rate's code; a non-numeric code falls back to the list
            // position.
            int n = a->Indice.trimmed().toInt(&ok);
            if (!ok)
                n = k;
            // Sixteen fields: an index outside them has no total here.
            const kv::Decimal total =
                n >= 0 && n < 16 ? centesimos(campo(r, 113 + 14 * n, 14), kv::Decimal()) : kv::Decimal();
            copiaAliquota(a, total);
        }
        rz.TotalSubstituicaoTributaria = centesimos(campo(r, 337, 14), unset);
        rz.TotalIsencao = centesimos(campo(r, 351, 14), unset);
        rz.TotalNaoTributado = centesimos(campo(r, 365, 14), unset);
        // Nine fields: kinds beyond them have no figures in the record.
        for (int k = 0; k < naoFiscais->Count() && k < 9; ++k) {
            auto c = std::make_unique<TRURoECFComprovanteNaoFiscal>();
            c->Assign(*naoFiscais->Objects(k));
            // Kind k has its total at 407 + 14k and its counter at 533 + 4k, e.g. k = 1 uses
            // 421..434 and 537..540.
            c->Total = centesimos(campo(r, 407 + 14 * k, 14), kv::Decimal());
            c->Contador = inteiroOu(campo(r, 533 + 4 * k, 4), 0);
            rz.NaoFiscais.Add(c.release());
        }
        // These tail fields are read only when the untrimmed record reaches them.
        if (r.size() > 569)
            rz.NumCOO = inteiroOu(campo(r, 569, 6), 0);
        if (r.size() > 587) {
            const QDate data = QDate::fromString(campo(r, 583, 2) + u'/' + campo(r, 585, 2) + u'/' + campo(r, 587, 2),
                                                 QStringLiteral("dd/MM/yy"))
                                   .addYears(100);
            // Only the movement date is set here; DataHoraEmissao keeps what
            // DataHoraUltimaReducaoZ gave.
            if (data.isValid())
                rz.SetDataDoMovimento(QDateTime(data, QTime(0, 0)));
        }
        if (r.size() > 589)
            rz.TotalAcrescimos = centesimos(campo(r, 589, 14), unset);
    }
    // The totals are derived from the figures gathered above before the result text is built.
    rz.CalculaTotais();
    return rz.MontaDadosReducaoZ();
}
