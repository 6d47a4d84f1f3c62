/*
 * Decodes the 7xx lines of PayGo and Scope/Getcard responses and fills the requests of both
 * back-ends. A response first gets the generic decoding. ConteudoToProperty then rebuilds the
 * receipt copies, card type, financing and confirmation flag from the PayGo fields, while
 * ProcessarLinhaAdicional reads the amount, network and card lines one by one. On the request
 * side, AdicionarIdentificacao writes the identification with the capabilities each back-end
 * derives from the owner's settings. FinalizarRequisicao adds the transaction time and module
 * version just before the generic finalization.
 */
#include "counter/tef/TRURoTEFDPayGo.h"

#include "counter/tef/PastasTEF.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/TRURoTEFPayGoRedes.h"
#include "platform/util/Texto.h"

#include <QFileInfo>

#include <algorithm>

using kv::tef::semAspas;

namespace {

// The Dial folder set; TRURoTEFDPayGo switches all five paths together, so request, response,
// status, temporary file and executable stay in one place.
const char *const DialReq = R"(C:\TEF_DIAL\req\intpos.001)";
const char *const DialResp = R"(C:\TEF_DIAL\resp\intpos.001)";
const char *const DialSts = R"(C:\TEF_DIAL\resp\intpos.sts)";
const char *const DialTemp = R"(C:\TEF_DIAL\req\intpos.tmp)";
const char *const DialExe = R"(C:\TEF_DIAL\tef_dial.exe)";
const char *const PayGoReq = R"(C:\PAYGO\REQ\intpos.001)";

} // namespace

// --- Responses ---------------------------------------------------------------

bool TRURoTEFDRespPayGo::linhaDeValores(TRURoTEFLinha *Linha)
{
    // Only sequence 0 of a field carries an amount; any other sequence returns false and is left
    // to the caller.
    if (Linha->Sequencia() != 0)
        return false;
    TRURoInformacao *info = Linha->Informacao();
    switch (Linha->Identificacao()) {
    case 707: ValorOriginal = info->AsValor(); return true;
    case 708: Saque = info->AsValor(); return true;
    case 709: Desconto = info->AsValor(); return true;
    case 727: TaxaServico = info->AsValor(); return true;
    default: return false;
    }
}

void TRURoTEFDRespPayGo::ProcessarLinhaAdicional(TRURoTEFLinha *Linha)
{
    // Amounts are taken first, so a 707, 708, 709 or 727 line never reaches the generic reader.
    if (linhaDeValores(Linha))
        return;
    if (Linha->Sequencia() != 0) {
        TRURoTEFDRespTXT::ProcessarLinhaAdicional(Linha);
        return;
    }
    const QString valor = Linha->Informacao()->AsString();
    switch (Linha->Identificacao()) {
    // The raw code is stored first, so without a positive numeric code or a table entry the
    // response keeps it as given; with an entry, the brand, CNPJ and a three-digit code replace
    // it, e.g. Cod_SATCFe 5 becomes "005".
    case 739: {
        CodigoRedeAutorizada = valor;
        NFCeSAT.CodCredenciadora = valor;
        bool ok = false;
        const int codigo = kv::aparar(valor).toInt(&ok);
        if (!ok || codigo <= 0)
            break;
        TRURoTEFPayGoRede *rede = nullptr;
        try {
            rede = kv::TabelaRedesPayGo().BuscarPorCodigo(codigo);
        } catch (const ERURoTEFErro &) {
            // An unreadable table leaves the network's facts out of this
            // response; the table is tried again at the next lookup.
        }
        if (rede) {
            NFCeSAT.Bandeira = rede->NomePayGo_IP;
            NFCeSAT.CNPJCredenciadora = rede->CNPJ;
            NFCeSAT.CodCredenciadora = QStringLiteral("%1").arg(rede->Cod_SATCFe, 3, 10, QLatin1Char('0'));
        }
        break;
    }
    case 740:
        BIN = valor;
        // Only the last four characters of the line go to the fiscal document.
        NFCeSAT.UltimosQuatroDigitos = valor.right(4);
        break;
    case 741: NFCeSAT.DonoCartao = valor; break;
    case 747: NFCeSAT.DataExpiracao = valor; break;
    // Also writes Bandeira, so whichever of 739 (with a table entry) and 748 is read later decides
    // the brand.
    case 748:
        NomeAdministradora = valor;
        NFCeSAT.Bandeira = valor;
        break;
    default: TRURoTEFDRespTXT::ProcessarLinhaAdicional(Linha); break;
    }
}

void TRURoTEFDRespPayGo::ConteudoToProperty()
{
    TRURoTEFDRespTXT::ConteudoToProperty();

    // An empty 737 counts as "3", both copies; "1" is customer only, "2" store only, and any other
    // value clears both images.
    QString vias = kv::aparar(Conteudo.LeInformacao(737, 0)->AsString());
    if (vias.isEmpty())
        vias = QStringLiteral("3");
    const bool viaCliente = vias == QLatin1String("1") || vias == QLatin1String("3");
    const bool viaLoja = vias == QLatin1String("2") || vias == QLatin1String("3");

    // Reads a count at sequence 0 of one field and that many lines of another at sequences 1..n,
    // quotes stripped; a zero count gives an empty list.
    const auto linhas = [this](int contador, int linha) {
        const int n = Conteudo.LeInformacao(contador, 0)->AsInteger();
        QStringList saida;
        for (int i = 1; i <= n; ++i)
            saida.append(semAspas(Conteudo.LeInformacao(linha, i)->AsString()));
        return saida;
    };

    // The store copy is built before the customer copy, so its fallback is the first copy from the
    // generic decoding, not the one chosen below.
    if (viaLoja) {
        const QStringList loja = linhas(714, 715);
        ImagemComprovante2aVia = loja.isEmpty() ? ImagemComprovante1aVia : loja;
    } else {
        ImagemComprovante2aVia.clear();
    }

    if (viaCliente) {
        const QStringList reduzida = linhas(710, 711);
        const QStringList completa = linhas(712, 713);
        // The preferred form follows ViaClienteReduzida and the other serves when it is empty;
        // when both are empty the generically decoded image stays.
        QStringList escolhida = ViaClienteReduzida ? reduzida : completa;
        if (escolhida.isEmpty())
            escolhida = ViaClienteReduzida ? completa : reduzida;
        if (!escolhida.isEmpty())
            ImagemComprovante1aVia = escolhida;
    } else {
        ImagemComprovante1aVia.clear();
    }

    // The longer copy sets the count, e.g. 30 customer lines and 38 store lines give 38.
    QtdLinhasComprovante =
        static_cast<int>(std::max(ImagemComprovante1aVia.size(), ImagemComprovante2aVia.size()));

    // An empty field keeps the generic flags; a value other than "1" or "2" leaves both false.
    const QString tipoCartao = kv::aparar(Conteudo.LeInformacao(731, 0)->AsString());
    if (!tipoCartao.isEmpty()) {
        Credito = tipoCartao == QLatin1String("1");
        Debito = tipoCartao == QLatin1String("2");
    }

    const QString financiamento = kv::aparar(Conteudo.LeInformacao(732, 0)->AsString());
    if (financiamento == QLatin1String("1")) {
        TipoOperacao = opAVista;
        ParceladoPor = parcNenhum;
    } else if (financiamento == QLatin1String("2")) {
        TipoOperacao = opParcelado;
        ParceladoPor = parcADM;
    } else if (financiamento == QLatin1String("3")) {
        TipoOperacao = opParcelado;
        ParceladoPor = parcLoja;
    } else if (financiamento == QLatin1String("4") || financiamento == QLatin1String("5")) {
        TipoOperacao = opPreDatado;
    }

    NFCeSAT.Autorizacao = NSU;

    // Only "2" requires confirmation; an empty field keeps the generic value.
    const QString confirmacao = kv::aparar(Conteudo.LeInformacao(729, 0)->AsString());
    if (!confirmacao.isEmpty())
        ExigeConfirmacao = confirmacao == QLatin1String("2");
}

void TRURoTEFDRespScopeGetcard::ProcessarLinhaAdicional(TRURoTEFLinha *Linha)
{
    if (!linhaDeValores(Linha))
        TRURoTEFDRespTXT::ProcessarLinhaAdicional(Linha);
}

// --- Back-ends ---------------------------------------------------------------

TRURoTEFDPayGoFamilia::TRURoTEFDPayGoFamilia(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
}

int TRURoTEFDPayGoFamilia::capacidadesSemPagamentoAutomatico() const
{
    // Example: withdrawal, discount, separate copies and the reduced copy give 4+1+2+8+16 = 31;
    // without separate copies the reduced flag adds nothing.
    int c = 4;
    if (m_owner->SuportaSaque)
        c += 1;
    if (m_owner->SuportaDesconto)
        c += 2;
    if (SuportaViasDiferenciadas) {
        c += 8;
        if (m_owner->ImprimirViaClienteReduzida)
            c += 16;
    }
    return c;
}

int TRURoTEFDPayGoFamilia::capacidadesComPagamentoAutomatico(int soSaque, int soDesconto, int outros) const
{
    const bool saque = m_owner->SuportaSaque;
    const bool desconto = m_owner->SuportaDesconto;
    // Both supported, or neither, yield the third value.
    if (saque && !desconto)
        return soSaque;
    if (desconto && !saque)
        return soDesconto;
    return outros;
}

void TRURoTEFDPayGoFamilia::AdicionarIdentificacao()
{
    TRURoTEFArquivo &req = Req()->Conteudo;
    const TRURoTEFDIdentificacao &id = m_owner->Identificacao;
    const auto texto = [&req](int campo, const QString &valor) {
        TRURoInformacao info;
        info.SetAsString(valor);
        req.GravaInformacao(campo, 0, info);
    };
    texto(733, VersaoAutomacao());
    texto(735, id.NomeAplicacao);
    texto(736, id.VersaoAplicacao);
    texto(738, id.RegistroCertificacao);
    // Falls back to the software house name when the company name is empty.
    texto(716, id.RazaoSocial.isEmpty() ? id.SoftwareHouse : id.RazaoSocial);
    req.GravaInformacao(706, 0, QString::number(Capacidades()));
}

void TRURoTEFDPayGoFamilia::FinalizarRequisicao()
{
    VerificarIniciouRequisicao();
    TRURoTEFArquivo &req = Req()->Conteudo;
    const QString header = Req()->Header();
    const auto um = [&header](std::initializer_list<const char *> lista) {
        return std::any_of(lista.begin(), lista.end(), [&header](const char *h) { return header == QLatin1String(h); });
    };
    // 717 joins 22 (date) and 23 (time) as yyMMddhhmmss, only when 22 is present and the header is
    // one of these six.
    if (!kv::aparar(req.LeInformacao(22, 0)->AsString()).isEmpty() &&
        um({"CRT", "CHQ", "ADM", "CNC", "CNF", "NCN"})) {
        const QDate data = req.LeInformacao(22, 0)->AsData();
        const QTime hora = req.LeInformacao(23, 0)->AsHora();
        req.GravaInformacao(717, 0, QDateTime(data, hora).toString(QStringLiteral("yyMMddhhmmss")));
    }
    if (EnviaVersaoModulo() && um({"CRT", "ADM", "CNC"}))
        req.GravaInformacao(725, 0, QStringLiteral("RURoTEFDPayGo 1.0.2"));
    // The generic finalization runs last, so 717 and 725 are in the content it writes.
    TRURoTEFDClassTXT::FinalizarRequisicao();
}

void TRURoTEFDPayGoFamilia::ProcessarResposta()
{
    // Set before the generic processing runs, so it applies to this response.
    SalvarArquivoBackup = Resp()->ExigeConfirmacao;
    TRURoTEFDClassTXT::ProcessarResposta();
}

TRURoTEFDPayGo::TRURoTEFDPayGo(TRURoTEFD *AOwner)
    : TRURoTEFDPayGoFamilia(AOwner)
{
    // No executable is given for PayGo.
    DefinePadroes({gpPayGo, "PagGo", PayGoReq, R"(C:\PAYGO\RESP\intpos.001)", R"(C:\PAYGO\RESP\intpos.sts)",
                   R"(C:\PAYGO\REQ\intpos.tmp)", nullptr});
    SetResp(std::make_unique<TRURoTEFDRespPayGo>());
}

void TRURoTEFDPayGo::Inicializar()
{
    if (Inicializado())
        return;
    // The switch happens only while the request path still equals the PayGo default; a configured
    // path is left alone.
    if (ArqReq() == kv::CaminhoTEF(PayGoReq) && !QFileInfo(kv::CaminhoTEF(R"(C:\PAYGO\REQ)")).isDir() &&
        QFileInfo(kv::CaminhoTEF(R"(C:\TEF_DIAL\req)")).isDir()) {
        SetArqReq(kv::CaminhoTEF(DialReq));
        SetArqResp(kv::CaminhoTEF(DialResp));
        SetArqSTS(kv::CaminhoTEF(DialSts));
        SetArqTemp(kv::CaminhoTEF(DialTemp));
        SetGPExeName(kv::CaminhoTEF(DialExe));
    }
    TRURoTEFDPayGoFamilia::Inicializar();
}

int TRURoTEFDPayGo::Capacidades() const
{
    // With automatic payment the fixed values replace the sum and the PayGo-only bits are not
    // added.
    if (m_owner->AutoEfetuarPagamento())
        return capacidadesComPagamentoAutomatico(5, 6, 4);
    int c = capacidadesSemPagamentoAutomatico();
    // Example with the defaults (extended NSU and separate copies on, no withdrawal, discount or
    // reduced copy): 4+8+128 = 140.
    if (SuportaReajusteValor)
        c += 96;
    if (SuportaNSUEstendido)
        c += 128;
    return c;
}

TRURoTEFDDialScopeGetcard::TRURoTEFDDialScopeGetcard(TRURoTEFD *AOwner)
    : TRURoTEFDPayGoFamilia(AOwner)
{
    DefinePadroes({gpTefDialScopeGetcard, "Dial_ScopeGetcard", DialReq, DialResp, DialSts, DialTemp, DialExe});
    SetResp(std::make_unique<TRURoTEFDRespScopeGetcard>());
}

int TRURoTEFDDialScopeGetcard::Capacidades() const
{
    if (m_owner->AutoEfetuarPagamento())
        return capacidadesComPagamentoAutomatico(1, 2, 0);
    return capacidadesSemPagamentoAutomatico();
}
