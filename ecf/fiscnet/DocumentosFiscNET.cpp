// The FiscNET documents: the fiscal coupon, non-fiscal receipts, linked
// coupons and their reversal, managerial reports, readings X and Z, the
// memory readings printed or read back as a print image, paper, drawer,
// summer time, the PAF text and the formatting and barcode tags.

#include "ecf/fiscnet/TRURoECFFiscNET.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/util/BaseException.h"

#include <algorithm>

namespace {

// Builds and sends the FiscNET commands for the fiscal printer's documents. Each operation names a
// command on FNCMD(), adds its named parameters, sets a timeout where needed and sends it with
// EnviaComando, reading answers back from FNRES(). Failures arrive as exceptions whose message is
// searched for printer codes, so several operations retry in another form when a given code
// appears. Subtotalizado and the consumer's sent flag carry state across the calls of one coupon,
// and CacheTextoPAF links IdentificaPAF to the footer that FechaCupom prints. The serial readings
// share one loop that pulls the print image in parts and splits it into lines.
bool contem(const std::exception &e, const char *texto)
{
    return MensagemDeECF(e).contains(QLatin1StringView(texto));
}

// A code the operation sends as a number; a text that is none raises the
// conversion error before anything is sent.
int inteiroOuErro(const QString &texto)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12; a blank text fails like any other text
    // that is not a number.
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'") + texto + QStringLiteral("' is not a valid integer value"));
    return n;
}

// Parses the same way as inteiroOuErro, but a text that is no integer gives 0, so callers test for
// a positive result instead of catching an exception.
int inteiroOuZero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// n / 4 rounded to the nearest whole number, halves to even.
int quartosArredondados(int n)
{
    int q = n / 4;
    const int r = n % 4;
    // With n = 6, q = 1 and r = 2, and q is odd, so q becomes 2. With n = 10, q = 2 and r = 2
    // stays 2. With n = 7, r = 3, so q rounds up to 2.
    if (r > 2 || (r == 2 && q % 2 == 1))
        ++q;
    return q;
}

// TraduzirTag tests this with QString::contains, a substring search over the whole text, so any
// model found inside it, even part of one entry, counts as listed.
const QString ModelosListados = QStringLiteral("3202DT|X5|ELGIN FIT|ELGIN K|URANO/1FIT LOGGER|ZPM/1FIT LOGGER");

} // namespace

// ---- Fiscal coupon ----
void TRURoECFFiscNET::AbreCupom()
{
    FNCMD().SetComando(QStringLiteral("AbreCupomFiscal"));
    // The document, name and address are cut to 29, 30 and 80 characters, the same limits
    // FechaCupom uses.
    FNCMD().AdicionaParamTexto(QStringLiteral("IdConsumidor"), Consumidor.Documento().left(29));
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeConsumidor"), Consumidor.Nome().left(30));
    FNCMD().AdicionaParamTexto(QStringLiteral("EnderecoConsumidor"), Consumidor.Endereco().left(80));
    FNCMD().TimeOut = 10;
    EnviaComando(QString());
    // Marked as sent so that FechaCupom does not identify the consumer a second time.
    Consumidor.SetEnviado(true);
    Subtotalizado = false;
}

// Sends one sale and returns 0; its only other way out is an exception. repetida8031 marks the
// retry made after a refusal carrying 8031, and both retries recurse with codDepartamento -1.
int TRURoECFFiscNET::vendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                               const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const QString &unidade,
                               int codDepartamento, bool repetida8031)
{
    // The unit is always two characters: "KG" stays, "U" becomes "U " and "LTR" becomes "LT".
    const QString un = unidade.left(2).leftJustified(2, u' ');
    bool ok = false;
    // A tax rate code that is not a whole number is reported through GeraErro.
    const int aliquota = aliquotaICMS.trimmed().toInt(&ok);
    if (!ok)
        GeraErro(ERURoECFCMDInvalido(QStringLiteral("Aliquota Inválida: ") + aliquotaICMS));
    const bool semDepartamento = codDepartamento == -1;
    int departamento = codDepartamento;
    // A printer that truncates rounds an item only inside a department.
    if (semDepartamento && ArredondaItemMFD && !Arredonda())
        departamento = 1;

    // ComandoVenda stays empty until a printer answers that the command does not exist; from then
    // on the other name is used for every sale.
    FNCMD().SetComando(ComandoVenda.isEmpty() ? QStringLiteral("VendeItem") : ComandoVenda);
    // With -1, no CodDepartamento parameter is sent at all.
    if (departamento != -1)
        FNCMD().AdicionaParamInteiro(QStringLiteral("CodDepartamento"), departamento);
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodAliquota"), aliquota);
    FNCMD().AdicionaParamTexto(QStringLiteral("CodProduto"), codigo.left(48));
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeProduto"), descricao.left(200));
    FNCMD().AdicionaParamValor(QStringLiteral("PrecoUnitario"), valorUnitario);
    FNCMD().AdicionaParamValor(QStringLiteral("Quantidade"), qtd);
    FNCMD().AdicionaParamTexto(QStringLiteral("Unidade"), un);
    try {
        EnviaComando(QString());
    } catch (const std::exception &e) {
        // The sale is tried once more without the department; a printer
        // that refuses that too gets its refusal raised.
        if (contem(e, "8031") && semDepartamento) {
            // This is already the retry, so the refusal goes to the caller.
            if (repetida8031)
                throw;
            // Cleared for good, so this retry and every later sale without a department skip the
            // forced department 1.
            ArredondaItemMFD = false;
            return vendeItem(codigo, descricao, aliquotaICMS, qtd, valorUnitario, unidade, -1, true);
        }
        // Tried only while ComandoVenda is empty, so a printer that knows neither name raises
        // after one switch instead of looping.
        if (contem(e, "ComandoInexistente") && ComandoVenda.isEmpty()) {
            ComandoVenda = QStringLiteral("VendaDeItem");
            // The retry passes -1 as the department, whatever the caller gave.
            return vendeItem(codigo, descricao, aliquotaICMS, qtd, valorUnitario, unidade, -1, repetida8031);
        }
        throw;
    }
    return 0;
}

void TRURoECFFiscNET::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                                const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                                const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                                int codDepartamento)
{
    vendeItem(codigo, descricao, aliquotaICMS, qtd, valorUnitario, unidade, codDepartamento, false);
    // A discount or surcharge is sent only for a positive value. It goes with numItem 0, so no
    // NumItem is sent, and its sign comes from descontoAcrescimo rather than from the value.
    if (valorDescontoAcrescimo > kv::Decimal())
        DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, 0);
    Subtotalizado = false;
}

void TRURoECFFiscNET::DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo,
                                                    const QString &descontoAcrescimo,
                                                    const QString &tipoDescontoAcrescimo, int numItem)
{
    // "D" (any case, spaces ignored) sends the value negated, so a discount of 5.00 goes as -5.00;
    // any other text sends it as a surcharge.
    const kv::Decimal valor =
        descontoAcrescimo.trimmed().toUpper() == u"D" ? -valorDescontoAcrescimo : valorDescontoAcrescimo;
    FNCMD().SetComando(QStringLiteral("AcresceItemFiscal"));
    FNCMD().AdicionaParamLogico(QStringLiteral("Cancelar"), false);
    // A numItem of 0 or below leaves NumItem out.
    if (numItem > 0)
        FNCMD().AdicionaParamInteiro(QStringLiteral("NumItem"), numItem);
    // "%" sends the value as a percentage; any other type, including an empty one, sends it as an
    // amount.
    FNCMD().AdicionaParamValor(tipoDescontoAcrescimo.trimmed() == u"%" ? QStringLiteral("ValorPercentual")
                                                                       : QStringLiteral("ValorAcrescimo"),
                               valor);
    EnviaComando(QString());
}

void TRURoECFFiscNET::CancelaDescontoAcrescimoItem(int numItem, const QString &)
{
    // Sends the same command as the adjustment, with Cancelar true and no value; the second
    // argument is ignored.
    FNCMD().SetComando(QStringLiteral("AcresceItemFiscal"));
    FNCMD().AdicionaParamLogico(QStringLiteral("Cancelar"), true);
    if (numItem > 0)
        FNCMD().AdicionaParamInteiro(QStringLiteral("NumItem"), numItem);
    EnviaComando(QString());
}

void TRURoECFFiscNET::CancelaItemVendido(int numItem)
{
    FNCMD().SetComando(QStringLiteral("CancelaItemFiscal"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("NumItem"), numItem);
    EnviaComando(QString());
}

void TRURoECFFiscNET::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // Zero sends nothing, yet still marks the coupon as subtotalled; a negative value is sent as
    // it is.
    if (!descontoAcrescimo.isZero()) {
        FNCMD().SetComando(QStringLiteral("AcresceSubtotal"));
        FNCMD().AdicionaParamLogico(QStringLiteral("Cancelar"), false);
        FNCMD().AdicionaParamValor(QStringLiteral("ValorAcrescimo"), descontoAcrescimo);
        EnviaComando(QString());
    }
    Subtotalizado = true;
}

void TRURoECFFiscNET::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                      const QString &observacao, bool, int)
{
    // Converted before the command is started, so a bad payment code raises before anything is
    // prepared or sent.
    const int codigo = inteiroOuErro(codFormaPagto);
    FNCMD().SetComando(QStringLiteral("PagaCupom"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodMeioPagamento"), codigo);
    FNCMD().AdicionaParamTexto(QStringLiteral("TextoAdicional"), observacao);
    FNCMD().AdicionaParamValor(QStringLiteral("Valor"), valor);
    EnviaComando(QString());
}

void TRURoECFFiscNET::FechaCupom(const QString &observacao, int)
{
    QString mensagem = observacao;
    // The PAF text goes first in the footer unless the observation already holds it. Only in that
    // case are the lines refitted to Colunas and MaxLinhasRodape; an observation on its own is
    // sent as given.
    if (!CacheTextoPAF.isEmpty() && !mensagem.contains(CacheTextoPAF)) {
        mensagem = mensagem.isEmpty() ? CacheTextoPAF : CacheTextoPAF + u'\n' + mensagem;
        mensagem = AjustaLinhasECF(mensagem, Colunas, MaxLinhasRodape);
    }
    // With neither text, no ImprimeTexto is sent at all.
    if (!mensagem.isEmpty()) {
        FNCMD().SetComando(QStringLiteral("ImprimeTexto"));
        FNCMD().AdicionaParamTexto(QStringLiteral("TextoLivre"), mensagem);
        EnviaComando(QString());
    }
    // Only a consumer assigned after the coupon was opened is sent here; one already sent by
    // AbreCupom is not repeated.
    if (Consumidor.Atribuido() && !Consumidor.Enviado()) {
        try {
            FNCMD().SetComando(QStringLiteral("IdentificaConsumidor"));
            FNCMD().AdicionaParamTexto(QStringLiteral("IdConsumidor"), Consumidor.Documento().left(29));
            FNCMD().AdicionaParamTexto(QStringLiteral("NomeConsumidor"), Consumidor.Nome().left(30));
            FNCMD().AdicionaParamTexto(QStringLiteral("EnderecoConsumidor"), Consumidor.Endereco().left(80));
            EnviaComando(QString());
            Consumidor.SetEnviado(true);
        } catch (const std::exception &) {
            // The coupon is closed without the consumer rather than left open.
        }
    }
    // The closing goes out even when the consumer could not be sent.
    FNCMD().SetComando(QStringLiteral("EncerraDocumento"));
    FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
    FNCMD().TimeOut = 5;
    EnviaComando(QString());
    Subtotalizado = false;
}

void TRURoECFFiscNET::CancelaCupom(int)
{
    // The first refusal is kept as text so that the reversal loop below can test it for codes.
    QString erro;
    try {
        FNCMD().SetComando(QStringLiteral("CancelaCupom"));
        FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
        FNCMD().TimeOut = 30;
        EnviaComando(QString());
    } catch (const std::exception &e) {
        erro = MensagemDeECF(e);
    }
    if (!erro.isEmpty()) {
        // Starts at the current COO and counts down by one for each reversal the printer accepts.
        int coo = inteiroOuZero(NumCupom());
        // The printer refuses while linked coupons of the sale stand: each
        // pass reverses one. There can be no more passes than linked
        // coupons issued; past that the refusal is raised.
        int limite = 1;
        try {
            // Take NumCDC 2 and NumCupom 120. The first pass reverses COO 120, closes it and
            // cancels again. If the cancel is still refused with one of the two codes, the second
            // pass reverses 119, and then the loop stops.
            limite = std::max(1, inteiroOuZero(NumCDC()));
        } catch (const std::exception &) {
            // Without the counter one reversal is tried.
        }
        int passes = 0;
        // The loop ends at the first cancel that succeeds, because erro is cleared at the start of
        // each pass and set only by a failure.
        while ((erro.contains(u"8000") || erro.contains(u"8086")) && passes < limite && coo > 0) {
            ++passes;
            erro.clear();
            try {
                FNCMD().SetComando(QStringLiteral("EstornaCreditoDebito"));
                FNCMD().AdicionaParamInteiro(QStringLiteral("COO"), coo);
                EnviaComando(QString());
                // Decremented as soon as the reversal is accepted, so a failed closing or cancel
                // still moves the next pass to the COO below.
                --coo;
                FNCMD().SetComando(QStringLiteral("EncerraDocumento"));
                FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
                EnviaComando(QString());
                FNCMD().SetComando(QStringLiteral("CancelaCupom"));
                FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
                EnviaComando(QString());
            } catch (const std::exception &e) {
                erro = MensagemDeECF(e);
            }
        }
        // A refusal with any other code, or one still present after the passes, is raised.
        if (!erro.isEmpty())
            throw ERURoECFErro(erro);
    }
    Subtotalizado = false;
    // Closes a report left open by the reversals; FechaRelatorio does nothing in any other state.
    FechaRelatorio();
}

int TRURoECFFiscNET::EstornaCCD(bool todos)
{
    // Works only when the last document is of type 6; otherwise it returns 0 without sending
    // anything.
    if (TipoUltimoDocumento() != 6)
        return 0;
    int coo = inteiroOuZero(NumCupom());
    int quantos = 0;
    while (coo > 0) {
        try {
            FNCMD().SetComando(QStringLiteral("EstornaCreditoDebito"));
            FNCMD().AdicionaParamInteiro(QStringLiteral("COO"), coo);
            EnviaComando(QString());
            FNCMD().SetComando(QStringLiteral("EncerraDocumento"));
            FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
            EnviaComando(QString());
        } catch (const std::exception &e) {
            if (contem(e, "ErroCMDCOOInvalido"))
                break;
            throw;
        }
        --coo;
        ++quantos;
        if (!todos)
            break;
    }
    // Counts the reversals that were closed: 3 when COOs 50, 49 and 48 succeed and 47 is refused
    // as invalid.
    return quantos;
}

// ---- Non-fiscal receipts ----
void TRURoECFFiscNET::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    FNCMD().SetComando(QStringLiteral("AbreCupomNaoFiscal"));
    FNCMD().AdicionaParamTexto(QStringLiteral("IdConsumidor"), cpfCnpj.left(29));
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeConsumidor"), nome.left(30));
    FNCMD().AdicionaParamTexto(QStringLiteral("EnderecoConsumidor"), endereco.left(80));
    FNCMD().TimeOut = 5;
    EnviaComando(QString());
}

void TRURoECFFiscNET::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    // The non-fiscal code goes as an integer, so "01" becomes 1 and a letter raises before
    // anything is sent.
    const int codigo = inteiroOuErro(codCNF);
    FNCMD().SetComando(QStringLiteral("EmiteItemNaoFiscal"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodNaoFiscal"), codigo);
    FNCMD().AdicionaParamValor(QStringLiteral("Valor"), valor);
    FNCMD().TimeOut = 5;
    EnviaComando(QString());
}

void TRURoECFFiscNET::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                        const QString &obs, int)
{
    // Each step goes through the component rather than straight to this driver, so the component's
    // own handling of every step applies.
    TRURoECFComponente *c = GetECFComponente();
    c->AbreNaoFiscal(QString(), QString(), QString());
    try {
        c->RegistraItemNaoFiscal(codCNF, valor, QString());
        try {
            c->SubtotalizaNaoFiscal(kv::Decimal(), QString());
            c->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false);
        } catch (const std::exception &) {
            // Some printers pay the receipt at its closing.
        }
        try {
            c->FechaNaoFiscal(obs, 0);
        } catch (const std::exception &) {
            // An observation the printer refuses is dropped and the receipt is closed without it;
            // a second failure reaches the catch below.
            c->FechaNaoFiscal(QString(), 0);
        }
    } catch (...) {
        try {
            c->CancelaNaoFiscal();
        } catch (const std::exception &) {
            // The first failure is the one the caller needs.
        }
        throw;
    }
}

// ---- Reports and linked coupons ----
void TRURoECFFiscNET::AbreRelatorioGerencial(int indice)
{
    // Report 0 is checked by reading it and is defined when the read fails, so opening the default
    // report works on a printer where it was never set up. Other indices must already exist.
    if (indice == 0) {
        try {
            FNCMD().SetComando(QStringLiteral("LeGerencial"));
            FNCMD().AdicionaParamInteiro(QStringLiteral("CodGerencial"), 0);
            EnviaComando(QString());
        } catch (const std::exception &) {
            FNCMD().SetComando(QStringLiteral("DefineGerencial"));
            FNCMD().AdicionaParamInteiro(QStringLiteral("CodGerencial"), 0);
            FNCMD().AdicionaParamTexto(QStringLiteral("DescricaoGerencial"), QStringLiteral("Relatorio Gerencial"));
            FNCMD().AdicionaParamTexto(QStringLiteral("NomeGerencial"), QStringLiteral("Relatorio Gerencial"));
            EnviaComando(QString());
        }
    }
    FNCMD().SetComando(QStringLiteral("AbreGerencial"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodGerencial"), indice);
    FNCMD().TimeOut = 5;
    EnviaComando(QString());
}

void TRURoECFFiscNET::enviaTexto(const QString &texto)
{
    // Sends the text in pieces of at most 492 characters, each cut after its last line break. A
    // piece with no break in its first 492 characters is cut at Colunas instead.
    QString t = AjustaLinhasECF(texto, Colunas);
    while (!t.isEmpty()) {
        qsizetype l = t.size();
        if (l > 492) {
            l = t.left(492).lastIndexOf(u'\n') + 1;
            if (l == 0)
                l = Colunas;
        }
        const QString pedaco = t.left(l);
        // The timeout is the piece's line breaks divided by four, rounded: 20 lines give 5 and
        // wait for printing, while 12 lines give 3 and do not wait.
        const int k = quartosArredondados(int(pedaco.count(u'\n')));
        AguardaImpressao = k > 3;
        FNCMD().SetComando(QStringLiteral("ImprimeTexto"));
        FNCMD().AdicionaParamTexto(QStringLiteral("TextoLivre"), pedaco);
        FNCMD().TimeOut = k;
        EnviaComando(QString());
        t = t.mid(l);
        // After a cut at Colunas in the middle of a line, a break that starts the rest is dropped
        // so the cut line is not followed by an empty one.
        if (l == Colunas && !pedaco.endsWith(u'\n') && t.startsWith(u'\n'))
            t = t.mid(1);
    }
}

// Report lines and linked-coupon lines share the same chunked printing; the report's second
// argument is ignored.
void TRURoECFFiscNET::LinhaRelatorioGerencial(const QString &linha, int) { enviaTexto(linha); }
void TRURoECFFiscNET::LinhaCupomVinculado(const QString &linha) { enviaTexto(linha); }

void TRURoECFFiscNET::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &,
                                         const kv::Decimal &valor)
{
    // The payment form must be known to AchaFPGIndice before anything is sent. A COO or code that
    // is not a whole number is then sent as 0.
    if (!AchaFPGIndice(codFormaPagto))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + codFormaPagto
                           + QStringLiteral(" não foi cadastrada."));
    FNCMD().SetComando(QStringLiteral("AbreCreditoDebito"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("CodMeioPagamento"), inteiroOuZero(codFormaPagto));
    FNCMD().AdicionaParamInteiro(QStringLiteral("COO"), inteiroOuZero(coo));
    FNCMD().AdicionaParamValor(QStringLiteral("Valor"), valor);
    FNCMD().TimeOut = 5;
    EnviaComando(QString());
}

void TRURoECFFiscNET::FechaRelatorio()
{
    if (Estado() != estRelatorio)
        return;
    FNCMD().SetComando(QStringLiteral("EncerraDocumento"));
    FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
    FNCMD().TimeOut = 5;
    EnviaComando(QString());
}

// ---- Paper, drawer, summer time ----
void TRURoECFFiscNET::PulaLinhas(int numLinhas)
{
    FNCMD().SetComando(QStringLiteral("AvancaPapel"));
    // The advance is the number of lines times 30, so 3 lines send 90; 0 lines uses
    // LinhasEntreCupons instead.
    FNCMD().AdicionaParamInteiro(QStringLiteral("Avanco"), (numLinhas == 0 ? LinhasEntreCupons : numLinhas) * 30);
    EnviaComando(QString());
}

void TRURoECFFiscNET::CortaPapel(bool corteParcial)
{
    FNCMD().SetComando(QStringLiteral("CortaPapel"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("TipoCorte"), corteParcial ? 1 : 0);
    EnviaComando(QString());
    // Waits 100 ms after the cut before any further command.
    dormir(100);
}

void TRURoECFFiscNET::AbreGaveta()
{
    FNCMD().SetComando(QStringLiteral("AbreGaveta"));
    EnviaComando(QString());
}

// Reads the printer's current summer-time state and sends the opposite.
void TRURoECFFiscNET::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFFiscNET::MudaHorarioVerao(bool eHorarioVerao)
{
    FNCMD().SetComando(QStringLiteral("AcertaHorarioVerao"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("EntradaHV"), eHorarioVerao ? 1 : 0);
    EnviaComando(QString());
}

// ---- Readings ----
void TRURoECFFiscNET::LeituraX()
{
    FNCMD().SetComando(QStringLiteral("EmiteLeituraX"));
    // "I" prints the reading; LeituraXSerial sends "S" and reads the image back.
    FNCMD().AdicionaParamTexto(QStringLiteral("Destino"), QStringLiteral("I"));
    FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
    FNCMD().TimeOut = 30;
    EnviaComando(QString());
}

void TRURoECFFiscNET::LeituraXSerial(QStringList &linhas)
{
    FNCMD().SetComando(QStringLiteral("EmiteLeituraX"));
    FNCMD().AdicionaParamTexto(QStringLiteral("Destino"), QStringLiteral("S"));
    FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
    FNCMD().TimeOut = 10;
    EnviaComando(QString());
    leImpressao(linhas, 500);
}

void TRURoECFFiscNET::ReducaoZ(const QDateTime &dataHora)
{
    try {
        FNCMD().SetComando(QStringLiteral("EmiteReducaoZ"));
        if (dataHora.isValid())
            FNCMD().AdicionaParamDataHora(QStringLiteral("Hora"), u'T', dataHora);
        FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
        // The longest timeout in this file, 900.
        FNCMD().TimeOut = 900;
        EnviaComando(QString());
    } catch (const std::exception &e) {
        // Once more without the time; refused again, the refusal is raised.
        if (contem(e, "8092") && dataHora.isValid()) {
            // An invalid QDateTime leaves out Hora and also fails the dataHora.isValid() test, so
            // the retries end after one.
            ReducaoZ(QDateTime());
            return;
        }
        throw;
    }
}

void TRURoECFFiscNET::emiteLeituraMF(const QString &destino, int reducaoInicial, int reducaoFinal, bool simplificada)
{
    FNCMD().SetComando(QStringLiteral("EmiteLeituraMF"));
    FNCMD().AdicionaParamTexto(QStringLiteral("Destino"), destino);
    FNCMD().AdicionaParamLogico(QStringLiteral("LeituraSimplificada"), simplificada);
    FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
    FNCMD().AdicionaParamInteiro(QStringLiteral("ReducaoFinal"), reducaoFinal);
    FNCMD().AdicionaParamInteiro(QStringLiteral("ReducaoInicial"), reducaoInicial);
    // The timeout grows with the range: reductions 10 to 40 give 60.
    FNCMD().TimeOut = reducaoFinal - reducaoInicial + 30;
    EnviaComando(QString());
}

void TRURoECFFiscNET::emiteLeituraMF(const QString &destino, const QDateTime &dataInicial, const QDateTime &dataFinal,
                                     bool simplificada)
{
    FNCMD().SetComando(QStringLiteral("EmiteLeituraMF"));
    FNCMD().AdicionaParamDataHora(QStringLiteral("DataFinal"), u'D', dataFinal);
    FNCMD().AdicionaParamDataHora(QStringLiteral("DataInicial"), u'D', dataInicial);
    FNCMD().AdicionaParamTexto(QStringLiteral("Destino"), destino);
    FNCMD().AdicionaParamLogico(QStringLiteral("LeituraSimplificada"), simplificada);
    FNCMD().AdicionaParamTexto(QStringLiteral("Operador"), Operador);
    // Days in the range plus 30, so a 7-day span gives 37.
    FNCMD().TimeOut = int(dataInicial.date().daysTo(dataFinal.date())) + 30;
    EnviaComando(QString());
}

void TRURoECFFiscNET::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    emiteLeituraMF(QStringLiteral("I"), reducaoInicial, reducaoFinal, simplificada);
}

void TRURoECFFiscNET::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                           bool simplificada)
{
    emiteLeituraMF(QStringLiteral("I"), dataInicial, dataFinal, simplificada);
}

void TRURoECFFiscNET::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                                 bool simplificada)
{
    emiteLeituraMF(QStringLiteral("S"), reducaoInicial, reducaoFinal, simplificada);
    leImpressao(linhas, 500);
}

void TRURoECFFiscNET::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                 QStringList &linhas, bool simplificada)
{
    emiteLeituraMF(QStringLiteral("S"), dataInicial, dataFinal, simplificada);
    leImpressao(linhas, 500);
}

void TRURoECFFiscNET::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                       const TRURoECFTiposDocumento &documentos)
{
    FNCMD().SetComando(QStringLiteral("EmiteLeituraFitaDetalhe"));
    FNCMD().AdicionaParamDataHora(QStringLiteral("DataFinal"), u'D', dataFinal);
    FNCMD().AdicionaParamDataHora(QStringLiteral("DataInicial"), u'D', dataInicial);
    FNCMD().AdicionaParamTexto(QStringLiteral("Destino"), QStringLiteral("S"));
    FNCMD().AdicionaParamTexto(QStringLiteral("TipoDocumento"), TiposDocumentoFiscNET(documentos));
    // Days plus 5 here, so the same 7 days give 12.
    FNCMD().TimeOut = int(dataInicial.date().daysTo(dataFinal.date())) + 5;
    EnviaComando(QString());
    leImpressao(linhas, 500);
}

void TRURoECFFiscNET::LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                       const TRURoECFTiposDocumento &documentos)
{
    FNCMD().SetComando(QStringLiteral("EmiteLeituraFitaDetalhe"));
    FNCMD().AdicionaParamInteiro(QStringLiteral("COOFinal"), cooFinal);
    FNCMD().AdicionaParamInteiro(QStringLiteral("COOInicial"), cooInicial);
    FNCMD().AdicionaParamTexto(QStringLiteral("Destino"), QStringLiteral("S"));
    FNCMD().AdicionaParamTexto(QStringLiteral("TipoDocumento"), TiposDocumentoFiscNET(documentos));
    // COO count plus 5, so COOs 100 to 150 give 55; the image is then read after a 400 ms pause
    // instead of 500.
    FNCMD().TimeOut = cooFinal - cooInicial + 5;
    EnviaComando(QString());
    leImpressao(linhas, 400);
}

void TRURoECFFiscNET::leImpressao(QStringList &linhas, int pausaMs)
{
    // Waits pausaMs, then sends LeImpressao again and again, appending each TextoImpressao, until
    // a part comes back empty.
    dormir(pausaMs);
    QString texto;
    for (;;) {
        FNCMD().SetComando(QStringLiteral("LeImpressao"));
        EnviaComando(QString());
        const QString parte = FNRES().Valor(QStringLiteral("TextoImpressao"));
        texto += parte;
        // A printer that never ends its image must not hold the caller.
        if (texto.size() > TamanhoMaximoResposta)
            throw ERURoECFErro(QStringLiteral("Resposta da Impressora %1 excede o tamanho máximo de %2 bytes")
                                   .arg(ModeloStr())
                                   .arg(TamanhoMaximoResposta));
        // Pauses 100 ms between requests, including after the last, empty one.
        dormir(100);
        if (parte.isEmpty())
            break;
    }
    // The whole image is cleaned once. A final line break is dropped so that split does not leave
    // an empty last line, and empty text gives an empty list rather than one empty line.
    QString ajustado = AjustaTextoImpressao(texto);
    if (ajustado.endsWith(u'\n'))
        ajustado.chop(1);
    linhas = ajustado.isEmpty() ? QStringList() : ajustado.split(u'\n');
}

QString TRURoECFFiscNET::AjustaTextoImpressao(const QString &texto) const
{
    int largura = Colunas;
    // The width comes from the first run of at least 40 dashes: a run of 48 gives 48. Without such
    // a run, Colunas is used.
    const qsizetype p = texto.indexOf(QString(40, u'-'));
    if (p >= 0) {
        qsizetype fim = p;
        while (fim < texto.size() && texto.at(fim) == u'-')
            ++fim;
        largura = int(fim - p);
    }
    QStringList sequencias(SequenciasFormatacao.begin(), SequenciasFormatacao.end());
    // The longest sequences are removed first, so a shorter one contained in a longer one cannot
    // break the longer one before it is removed; stable_sort keeps the given order among equal
    // lengths.
    std::stable_sort(sequencias.begin(), sequencias.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString t = texto;
    for (const QString &s : sequencias)
        t.remove(s);
    return AjustaLinhasECF(t, largura);
}

QString TRURoECFFiscNET::TiposDocumentoFiscNET(const TRURoECFTiposDocumento &documentos)
{
    // Asking for every type sends an empty filter; an empty set also ends as empty text.
    if (documentos.contains(kTipoDocumentoTodos))
        return QString();
    QString r;
    // Each requested type adds its codes and a comma, and the last comma is chopped, so types 1
    // and 6 give "1,12,13,14".
    const auto junta = [&](int tipo, const char *codigos) {
        if (documentos.contains(tipo))
            r += QLatin1StringView(codigos) + u',';
    };
    junta(1, "1");
    junta(0, "2");
    junta(2, "3");
    // Type 11 adds 4, 5 and 6, and then types 14 and 13 are not checked, so their codes are never
    // repeated.
    if (documentos.contains(11)) {
        r += QStringLiteral("4,5,6,");
    } else {
        junta(14, "5");
        junta(13, "6");
    }
    junta(5, "7,8");
    junta(12, "9");
    junta(4, "10");
    junta(17, "11");
    junta(6, "12,13,14");
    junta(16, "15");
    junta(15, "16");
    junta(10, "17");
    if (r.endsWith(u','))
        r.chop(1);
    return r;
}

// ---- Cheque, CMC7, PAF ----
void TRURoECFFiscNET::CancelaImpressaoCheque()
{
    FNCMD().SetComando(QStringLiteral("ChancelaCheque"));
    EnviaComando(QString());
}

QString TRURoECFFiscNET::LeCMC7()
{
    FNCMD().SetComando(QStringLiteral("LeTexto"));
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeTexto"), QStringLiteral("CMC7Documento"));
    // The read is flagged to wait as printing does, and after 500 ms the text is taken from the
    // answer's ValorTexto.
    AguardaImpressao = true;
    EnviaComando(QString());
    dormir(500);
    return FNRES().Valor(QStringLiteral("ValorTexto"));
}

void TRURoECFFiscNET::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    // Kept trimmed so that FechaCupom can find it inside an observation and place it before the
    // footer.
    CacheTextoPAF = (md5 + u'\n' + nomeVersao).trimmed();
    FNCMD().SetComando(QStringLiteral("EscreveTexto"));
    FNCMD().AdicionaParamTexto(QStringLiteral("NomeTexto"), QStringLiteral("TextoLivre"));
    FNCMD().AdicionaParamTexto(QStringLiteral("ValorTexto"), CacheTextoPAF);
    EnviaComando(QString());
}

// ---- Tags ----
QString TRURoECFFiscNET::TraduzirTag(const QString &tag)
{
    // Only the four tags for <e> and <n> are known; any other tag becomes empty text. Listed
    // models get ESC ! sequences, and the others get a single byte or ESC E and ESC F.
    const bool listado = !Modelo.isEmpty() && ModelosListados.contains(Modelo);
    const QString esc(QChar(0x1B));
    if (tag == u"<e>")
        return listado ? esc + u'!' + QChar(0x20) : QString(QChar(0x0E));
    // On models that are not listed, </e> sends no sequence at all.
    if (tag == u"</e>")
        return listado ? esc + u'!' + QChar(0x00) : QString();
    if (tag == u"<n>")
        return listado ? esc + u'!' + QChar(0x08) : esc + u'E';
    if (tag == u"</n>")
        return listado ? esc + u'!' + QChar(0x00) : esc + u'F';
    return QString();
}

QString TRURoECFFiscNET::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    // Each tag maps to the type number sent after GS k; a tag not in this table returns its
    // content unchanged.
    static const std::pair<const char *, int> barras[] = {{"<upca>", 0},  {"<ean13>", 2}, {"<ean8>", 3},
                                                          {"<code39>", 4}, {"<inter>", 5}, {"<codabar>", 6}};
    int tipo = -1;
    for (const auto &[nome, m] : barras)
        if (tag == QLatin1StringView(nome))
            tipo = m;
    if (tipo < 0)
        return conteudo;
    TRURoECFConfigBarras config;
    // Without a component, the default settings are used.
    if (TRURoECF *comp = TRURoECF::GetECFComponente(this))
        config = comp->ConfigBarras;
    const QString gs(QChar(0x1D));
    // Showing the code sends GS H 2 and GS f 0; hiding it sends GS H 0. Height is clamped to
    // 1..255 and line width to 2..6, each sent only when positive, so a width of 9 goes as 6.
    QString r = config.MostrarCodigo ? gs + u'H' + QChar(2) + gs + u'f' + QChar(0) : gs + u'H' + QChar(0);
    if (config.Altura > 0)
        r += gs + u'h' + QChar(char16_t(std::clamp(config.Altura, 1, 255)));
    if (config.LarguraLinha > 0)
        r += gs + u'w' + QChar(char16_t(std::clamp(config.LarguraLinha, 2, 6)));
    // The data follows the type byte and ends with a NUL.
    return r + gs + u'k' + QChar(char16_t(tipo)) + conteudo + QChar(0);
}
