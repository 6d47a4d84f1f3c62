/*
 * Carries out this printer driver's operations: coupons, non-fiscal receipts, reports and the
 * rate, payment and receipt tables. Each call becomes one or more numbered printer commands sent
 * through Executa, whose reply comes back as a list of fields. Helpers in the anonymous namespace
 * format numbers and dates, read integer fields, wrap text to the printer's width and recognise
 * one error code. Table loaders call the base-class loader first, then ask the printer for a count
 * and the entries and fill the base-class lists. Non-fiscal receipts reuse the coupon methods, and
 * cancelling and linked receipts find their payment through LocalizaPagamento.
 */
#include "ecf/ncr/TRURoECFNCR.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"

#include <functional>
#include <memory>

namespace {

// Amounts and quantities in their shortest form with the decimal comma.
QString numero(const kv::Decimal &valor) { return TextoNumeroEstadoECF(valor); }

// Dates go out as day, month and two-digit year; the time part is dropped.
QString data(const QDateTime &d) { return d.date().toString(QStringLiteral("ddMMyy")); }

int inteiro(const QString &texto)
{
    // Blank or non-numeric text yields 0, so a missing count field makes callers loop zero times.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QStringList linhas(const QString &texto, int colunas)
{
    // If the wrapped text ends with a newline, split leaves an empty last element, which is
    // removed so no blank line gets printed.
    QStringList r = AjustaLinhasECF(texto, colunas).split(u'\n');
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

bool documentoFechado(const std::exception &e)
{
    // FechaRelatorio ignores exactly the error whose message contains 012/015 and rethrows every
    // other one.
    return MensagemDeECF(e).contains(QStringLiteral("012/015"));
}

// Walks one of the printer's lists: the count, the start of the list, then
// each index in turn, whose entry `adiciona` reads and adds. A failure
// leaves the list unset.
template<class Lista>
void leListaNCR(TRURoECFNCR &ecf, std::unique_ptr<Lista> &lista, int contagem, int inicio, int proximo,
                const std::function<void(const QString &indice)> &adiciona)
{
    try {
        // The count is field 0 of the count command; the start command has to run before the first
        // next-entry command.
        const int quantos = inteiro(ecf.Executa(contagem).value(0));
        ecf.Executa(inicio);
        for (int i = 0; i < quantos; ++i)
            adiciona(ecf.Executa(proximo).value(0));
    } catch (...) {
        // A failure midway drops the partly filled list before the exception goes on.
        lista.reset();
        throw;
    }
}

} // namespace

// ---- Coupon ----

void TRURoECFNCR::AbreCupom() { Executa(21, {QStringLiteral("4")}); }

void TRURoECFNCR::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                            const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                            const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                            const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // The printer wants the product truncated to whole cents.
    const kv::Decimal total = qtd.multiply(valorUnitario, 9).truncate(2);

    // Fields are cut to the printer's limits: code 14, description 233 and unit 3 characters.
    QStringList params{codigo.left(14), descricao.left(233), numero(qtd), unidade.left(3), numero(valorUnitario),
                       numero(total)};
    const QString indice = aliquotaICMS.trimmed();
    bool ehNumero = false;
    // A numeric rate is a 1-based position in the loaded rate table, so "2" sends type 1 and the
    // second entry's rate with two decimals.
    const int n = indice.toInt(&ehNumero);
    if (ehNumero) {
        TRURoECFAliquotas *aliquotas = GetAliquotas();
        if (n < 1 || n > aliquotas->Count())
            throw ERURoECFErro(QStringLiteral("Alíquota %1 não carregada na impressora %2").arg(indice, ModeloStr()));
        params << QStringLiteral("1") << aliquotas->Objects(n - 1)->Aliquota.format(u"###,##0.00");
    } else {
        // Letters map to types: F gives 3, N gives 4 and any other letter gives 2, each with a
        // zero rate.
        const QString upper = indice.toUpper();
        params << (upper == QStringLiteral("F")   ? QStringLiteral("3")
                   : upper == QStringLiteral("N") ? QStringLiteral("4")
                                                  : QStringLiteral("2"))
               << QStringLiteral("0,00");
    }
    Executa(30, params);

    // Zero or negative amounts send no discount or increase command.
    if (valorDescontoAcrescimo > kv::Decimal()) {
        // A percentage applies to the truncated item total; for example 10 on a total of 25,00
        // gives 0,10 × 25,00 = 2,50.
        const kv::Decimal valor = tipoDescontoAcrescimo == QStringLiteral("%")
                                      ? valorDescontoAcrescimo.divide(kv::Decimal(100)).multiply(total, 2)
                                      : valorDescontoAcrescimo;
        // "D" selects command 31 and any other value selects 33.
        Executa(descontoAcrescimo == QStringLiteral("D") ? 31 : 33, {QStringLiteral("0"), numero(valor)});
    }
}

void TRURoECFNCR::CancelaItemVendido(int numItem) { Executa(35, {QString::number(numItem)}); }

void TRURoECFNCR::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    if (!descontoAcrescimo.isZero()) {
        // The discount number is taken first: an increase moves the
        // sequence on by two.
        Comando.SetComando(QStringLiteral("38"));
        // A discount goes out as command 38; an increase is overwritten to 40 by the second
        // SetComando.
        if (descontoAcrescimo > kv::Decimal())
            Comando.SetComando(QStringLiteral("40"));
        // Only the absolute value is sent because the command carries the sign: -5 becomes 38 with
        // 5, and +5 becomes 40 with 5.
        Comando.AddParam(numero(descontoAcrescimo < kv::Decimal() ? -descontoAcrescimo : descontoAcrescimo));
        EnviaComando(QString());
    }
    // The subtotal command always runs, even when no discount or increase was given.
    Executa(36);
}

void TRURoECFNCR::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool, int)
{
    Executa(42, {codFormaPagto, QStringLiteral("1"), numero(valor), observacao});
}

void TRURoECFNCR::FechaCupom(const QString &observacao, int)
{
    // Consumer data go out once, before closing. The address is split over a 40-character field
    // and a 39-character field, so a 90-character address loses everything after character 79.
    if (!Consumidor.Enviado()) {
        const QString endereco = Consumidor.Endereco();
        Executa(207, {Consumidor.Documento().left(20), Consumidor.Nome().left(30), endereco.left(40),
                      endereco.mid(40, 39)});
    }
    const QString mensagem = observacao.trimmed();
    if (!mensagem.isEmpty()) {
        // The footer is wrapped at 42 columns and only its first two lines are sent.
        const QStringList l = linhas(mensagem, 42);
        QStringList params{l.value(0)};
        if (l.size() > 1)
            params << l.at(1);
        Executa(233, params);
    }
    Executa(22);
}

QString TRURoECFNCR::LocalizaPagamento(const QString &codFormaPagto)
{
    const QStringList contagem = Executa(224);
    // With no code, the count is field 0 of command 224 and the first entry whose third field is
    // "2" wins. With a code, the count is field 2 and the entry's fourth field must match. The
    // result is the entry's first field, or empty if nothing matches.
    const int total = inteiro(codFormaPagto.isEmpty() ? contagem.value(0) : contagem.value(2));
    for (int n = 1; n <= total; ++n) {
        const QStringList p = Executa(225, {QString::number(n)});
        if (codFormaPagto.isEmpty() ? p.value(2) == QStringLiteral("2") : p.value(3) == codFormaPagto)
            return p.value(0);
    }
    return QString();
}

void TRURoECFNCR::CancelaCupom(int)
{
    // Field 0 of command 68 being "0" means there is nothing to cancel.
    if (Executa(68).value(0) == QStringLiteral("0"))
        throw ERURoECFErro(QStringLiteral("Não existe documento para ser cancelado."));
    const QString pagamento = LocalizaPagamento();
    if (!pagamento.isEmpty()) {
        // An issued credit or debit receipt is reversed and closed first.
        Executa(211, {pagamento, QStringLiteral("1"), QStringLiteral("0")});
        Executa(22);
    }
    Executa(37);
}

// ---- Non-fiscal receipts ----

void TRURoECFNCR::AbreNaoFiscal(const QString &cpfCnpj, const QString &, const QString &)
{
    // A blank CPF/CNPJ leaves any consumer already set unchanged.
    if (!cpfCnpj.trimmed().isEmpty())
        Consumidor.AtribuiConsumidor(cpfCnpj, QString(), QString());
    // Opens with "07", where a fiscal coupon uses "4".
    Executa(21, {QStringLiteral("07")});
}

void TRURoECFNCR::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    Executa(201, {codCNF, QString(), numero(valor)});
}

void TRURoECFNCR::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    SubtotalizaCupom(descontoAcrescimo, mensagemRodape);
}

void TRURoECFNCR::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                           const QString &observacao, bool imprimeVinculado)
{
    EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado, 0);
}

void TRURoECFNCR::FechaNaoFiscal(const QString &observacao, int indiceBMP) { FechaCupom(observacao, indiceBMP); }

void TRURoECFNCR::CancelaNaoFiscal() { CancelaCupom(0); }

void TRURoECFNCR::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                    const QString &obs, int indiceBMP)
{
    // Calls go through the component rather than this object, in the order open, item, subtotal,
    // payment, close.
    TRURoECFComponente *c = GetECFComponente();
    c->AbreNaoFiscal(QString(), QString(), QString());
    try {
        c->RegistraItemNaoFiscal(codCNF, valor, QString());
        try {
            c->SubtotalizaNaoFiscal(kv::Decimal(), QString());
            c->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false);
        } catch (const std::exception &) {
            // The printer may total and pay the receipt by itself.
        }
        c->FechaNaoFiscal(obs, indiceBMP);
    } catch (...) {
        // After any other failure a cancel is tried, its own failure is ignored, and the first
        // exception is rethrown.
        try {
            c->CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

// ---- Reports ----

void TRURoECFNCR::AbreRelatorioGerencial(int) { Executa(28, {QStringLiteral("1")}); }

void TRURoECFNCR::LinhaRelatorioGerencial(const QString &linha, int)
{
    // Each wrapped line of Colunas width becomes its own 204 command.
    for (const QString &l : linhas(linha, Colunas))
        Executa(204, {l});
}

void TRURoECFNCR::AbreCupomVinculado(const QString &, const QString &codFormaPagto, const QString &,
                                     const kv::Decimal &)
{
    // A linked receipt needs an existing payment; an empty code searches for the entry whose third
    // field is "2".
    const QString pagamento = LocalizaPagamento(codFormaPagto);
    if (pagamento.isEmpty())
        throw ERURoECFErro(QStringLiteral("Não registrado nenhum pagamento para comprovante vinculado."));
    Executa(210, {pagamento, QStringLiteral("1"), QStringLiteral("0")});
}

// Linked-receipt lines use the same command as report lines.
void TRURoECFNCR::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFNCR::FechaRelatorio()
{
    try {
        // Closing goes through FechaCupom, so pending consumer data and a footer are sent before
        // command 22.
        FechaCupom(QString(), 0);
    } catch (const ERURoECFErro &e) {
        if (!documentoFechado(e))
            throw;
    }
}

void TRURoECFNCR::PulaLinhas(int numLinhas)
{
    // Zero means the configured LinhasEntreCupons.
    Executa(205, {QString::number(numLinhas == 0 ? LinhasEntreCupons : numLinhas)});
}

void TRURoECFNCR::AbreGaveta() { Executa(206); }

// Command 18 is used only when the state is estRequerX; both reports wait two longer than
// TempoInicioMsg.
void TRURoECFNCR::LeituraX() { Executa(fpEstado == estRequerX ? 18 : 19, {}, TempoInicioMsg + 2); }

void TRURoECFNCR::ReducaoZ(const QDateTime &)
{
    Executa(17, {QStringLiteral("0"), QStringLiteral("0")}, TempoInicioMsg + 2);
}

void TRURoECFNCR::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada)
{
    // The date range uses 23 or 25 and the reduction range below uses 24 or 26, with the lower
    // number when simplified.
    Executa(simplificada ? 23 : 25, {data(dataInicial), data(dataFinal)});
}

void TRURoECFNCR::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    Executa(simplificada ? 24 : 26, {QString::number(reducaoInicial), QString::number(reducaoFinal)});
}

// Toggles using the printer's current setting.
void TRURoECFNCR::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFNCR::MudaHorarioVerao(bool eHorarioVerao)
{
    Executa(11, {eHorarioVerao ? QStringLiteral("1") : QStringLiteral("0")});
}

void TRURoECFNCR::CorrigeEstadoErro(bool reducaoZ)
{
    // The base recovery runs first; command 20 follows only if the state isn't free, and any error
    // from it is ignored.
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    try {
        if (Estado() != estLivre) {
            Executa(20);
            dormir(500);
        }
    } catch (const std::exception &) {
    }
}

void TRURoECFNCR::ImprimeCheque(const QString &, const kv::Decimal &valor, const QString &favorecido,
                                const QString &cidade, const QDateTime &, const QString &observacao)
{
    // Silently does nothing when cheques aren't enabled.
    if (!PermiteCheque)
        return;
    Executa(232, {numero(valor), favorecido.left(40), cidade.left(30), observacao});
}

QString TRURoECFNCR::LeCMC7()
{
    if (!PermiteCMC7)
        return QString();
    Executa(216, {QStringLiteral("0"), QString()});
    // The answer has no fixed layout: its whole data are the line.
    return QString::fromLatin1(Resposta.Dados());
}

// ---- Tables ----

void TRURoECFNCR::CarregaAliquotas()
{
    TRURoECFClass::CarregaAliquotas();
    // The rate count is field 0 of command 160.
    const int quantas = inteiro(Executa(160, {QStringLiteral("1")}).value(0));
    for (int i = 1; i <= quantas; ++i) {
        const QString indice = DigitosECF(i, 2);
        const kv::Decimal aliquota =
            kv::Decimal(inteiro(Executa(161, {QStringLiteral("1"), indice}).value(0))).divide(kv::Decimal(100), 2);
        kv::Decimal total;
        // The rate's accumulated total is field 1 of command 72, looked up by the formatted rate;
        // an unparsable value counts as zero.
        if (!kv::Decimal::tryParse(Executa(72, {QStringLiteral("1"), numero(aliquota)}).value(1).trimmed(), &total))
            total = kv::Decimal();
        auto *a = new TRURoECFAliquota;
        a->Indice = indice;
        a->Aliquota = aliquota;
        a->Total = total;
        // Every loaded rate gets type 'T'.
        a->SetTipo(u'T');
        fpAliquotas->Add(a);
    }
}

void TRURoECFNCR::LerTotaisAliquota() { CarregaAliquotas(); }

void TRURoECFNCR::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &)
{
    // Type T sends 1 and any other type sends 0. The table is then reloaded so it includes the new
    // rate.
    Executa(100, {tipo.toUpper() == u'T' ? QStringLiteral("1") : QStringLiteral("0"), numero(aliquota)});
    CarregaAliquotas();
}

void TRURoECFNCR::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    // Commands 167, 168 and 169 count, start and step through the entries. Each entry is read with
    // 166, where field 0 equal to "1" allows linked receipts.
    leListaNCR(*this, fpFormasPagamento, 167, 168, 169, [this](const QString &indice) {
        const QStringList r = Executa(166, {indice});
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = indice;
        f->PermiteVinculado = r.value(0) == QStringLiteral("1");
        f->Descricao = r.value(1).trimmed();
        fpFormasPagamento->Add(f);
    });
}

void TRURoECFNCR::LerTotaisFormaPagamento()
{
    TRURoECFFormasPagamento *formas = GetFormasPagamento();
    for (int i = 0; i < formas->Count(); ++i) {
        TRURoECFFormaPagamento *f = formas->Objects(i);
        // Field 0 of command 74 holds the total in hundredths.
        f->Total = ValorCampoNCR(Executa(74, {f->Indice}).value(0));
    }
}

void TRURoECFNCR::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    bool ok = false;
    int n = posicao.trimmed().toInt(&ok);
    // An invalid or out-of-range position falls back to the first free index from 2 to 20, so with
    // 2 and 3 taken it picks 4; index 1 is never chosen this way.
    if (!ok || n < 1 || n > 20) {
        n = 2;
        while (n <= 20 && AchaFPGIndice(QString::number(n)))
            ++n;
    }
    if (n > 20)
        throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    // The description is cut to 15 characters and written back to the caller.
    descricao = descricao.left(15);
    Executa(109, {QString::number(n), permiteVinculado ? QStringLiteral("1") : QStringLiteral("0"), descricao});
    // If the list is already loaded, the new entry is appended locally instead of reloading the
    // list.
    if (fpFormasPagamento) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = QString::number(n);
        f->Descricao = descricao;
        f->PermiteVinculado = permiteVinculado;
        fpFormasPagamento->Add(f);
    }
}

void TRURoECFNCR::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    // Commands 163, 164 and 165 walk the indices, and 162 gives each description.
    leListaNCR(*this, fpComprovantesNaoFiscais, 163, 164, 165, [this](const QString &indice) {
        auto *c = new TRURoECFComprovanteNaoFiscal;
        c->Indice = indice;
        c->Descricao = Executa(162, {indice}).value(0).trimmed();
        fpComprovantesNaoFiscais->Add(c);
    });
}

void TRURoECFNCR::LerTotaisComprovanteNaoFiscal()
{
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFComprovanteNaoFiscal *c = lista->Objects(i);
        const QStringList r = Executa(76, {c->Indice});
        // Field 0 of command 76 is the counter and field 1 is the total in hundredths.
        c->Contador = inteiro(r.value(0));
        c->Total = ValorCampoNCR(r.value(1));
    }
}

void TRURoECFNCR::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &, const QString &)
{
    // The first free index from 1 to 20 is used; the list is reloaded afterwards.
    int n = 1;
    while (n <= 20 && AchaCNFIndice(QString::number(n)))
        ++n;
    if (n > 20)
        throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    Executa(104, {QString::number(n), descricao});
    CarregaComprovantesNaoFiscais();
}
