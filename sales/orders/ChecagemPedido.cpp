/*
 * Answers the order saves' questions about payment terms, credit, invoicing to private persons,
 * boletos, cheque numbers, commissions and cash closings. Each answer comes from reading current
 * rows through RetornaValor or ExisteRegistro. The checks that depend on the company use
 * CodigoEmpresa, except ValidaLimiteFaturamentoCPF, which takes the company as an argument.
 * ValidaPrazoMaximoCredito applies its own ceiling and then calls ValidaPrazoPlano, while
 * PlanoAVistaOuComLimite relies on LimiteDisponivel. ValidaNumeroCheque writes the parts decoded
 * from a reader line into the fields it is given.
 */
#include "sales/orders/ChecagemPedido.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RecusaGravacao.h"
#include "core/RotinasDominio.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidaCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

namespace checagempedido {

QString texto(const QString &sql, const QVariant &params)
{
    // Trimmed so that a padded column compares equal to codes such as "BO", "CH" or "S".
    return RetornaValor(sql, params).toString().trimmed();
}

QString tipoDocumentoCobranca(int cobranca)
{
    return texto(QStringLiteral("select tctdoc from tc where tccod = :0"), cobranca);
}

// A line read by a cheque reader: 34 characters with the reader's
// separators at fixed places.
bool linhaCMC7(const QString &t)
{
    // Positions count from 1, as in the reader's layout, so em(34, ...) checks the last character.
    const auto em = [&t](int posicao, const char *aceitos) {
        return QString::fromLatin1(aceitos).contains(t.at(posicao - 1));
    };
    // The size is tested first and && stops there, so at() is never reached on a shorter text.
    return t.size() == 34 && em(1, ".<") && em(10, ".<") && em(21, ".>") && em(34, ".:<?C");
}

// Six digits that do not make 0.
bool numeroChequeValido(const QString &t)
{
    if (t.size() != 6)
        return false;
    // isDigit also accepts digits from other scripts; the code-point test keeps only ASCII 0-9.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    // Six zeros have the right form but are still refused.
    return t != QLatin1String("000000");
}

}  // namespace checagempedido

int PrazoMedioPP(int plano)
{
    return RetornaValor(QStringLiteral("select pp_pz_medio from pp where ppcod=:0"), plano).toInt();
}

int PrazoMedioPlanoPagamento(int plano)
{
    return RetornaValor(QStringLiteral("select plpgpzmedio from plpg where plpgcod=:0"), plano).toInt();
}

int NumeroParcelasPlanoPagamento(int plano)
{
    return RetornaValor(QStringLiteral("select plpgnumparc from plpg where plpgcod =:0"), plano).toInt();
}

int ClientePrazoMaximo(int cliente)
{
    return RetornaValor(QStringLiteral("select clipz from cli where cliparcod=:0"), cliente).toInt();
}

bool ValidaPrazoPlano(int plano, int cliente)
{
    const QString modo =
        checagempedido::texto(QStringLiteral("select confclipz from conf where confempparcod=:0"), CodigoEmpresa);
    int prazo = 0;
    // In mode "X", a special plan row of this customer in clipp supplies its own average term.
    // Without one, the plan's term is read through its column (clp).
    if (modo == QLatin1String("X")) {
        if (ExisteRegistro(QStringLiteral("select clippppcod from clipp where clippcliparcod=:0 and clippppcod=:1"),
                           QVariantList{cliente, plano}))
            prazo = RetornaValor(QStringLiteral("select clipp_pp_pz_medio from clipp join clp on clippppcod=:0 and "
                                                "clippclpcod=clpcod and clippcliparcod=:1"),
                                 QVariantList{plano, cliente})
                        .toInt();
        else
            prazo = RetornaValor(QStringLiteral("select pp_pz_medio from pp join clp on ppclpcod=clpcod and ppcod=:0"),
                                 plano)
                        .toInt();
    } else {
        prazo = PrazoMedioPP(plano);
    }
    // Equal terms pass: a customer allowed 30 days with a 30-day plan gets true.
    return ClientePrazoMaximo(cliente) >= prazo;
}

bool ValidaPrazoMaximoCredito(int plano, int cliente)
{
    // Not configured, or not a number, is 0: only cash plans get through.
    bool ok = false;
    // toInt(&ok) works on the trimmed text, so "" or "abc" leaves ok false.
    int maximo = checagempedido::texto(QStringLiteral("select confchlimcredpzmaior from conf where confempparcod=:0"),
                                       CodigoEmpresa)
                     .toInt(&ok);
    if (!ok)
        maximo = 0;
    // Example: with the ceiling at 0, a 28-day plan fails here before the customer is even looked
    // at, while a cash plan of 0 days goes on.
    if (PrazoMedioPP(plano) > maximo)
        return false;
    return ValidaPrazoPlano(plano, cliente);
}

kv::Decimal LimiteDisponivel(int cliente, int rca)
{
    // The role is said: a partner who is customer and representative at once
    // has two credits.
    if (rca > 0)
        return kv::ValorDecimal(
            RetornaValor(QStringLiteral("Select f_calc_clilimdisp(:0,rcaparcod,'R') from rca where rcaparcod=:1"),
                         QVariantList{CodigoEmpresa, rca}));
    // Without a representative the customer's own credit is used, under role 'C'.
    return kv::ValorDecimal(
        RetornaValor(QStringLiteral("Select f_calc_clilimdisp(:0,cliparcod,'C') from cli where cliparcod=:1"),
                     QVariantList{CodigoEmpresa, cliente}));
}

bool PlanoAVistaOuComLimite(int plano, int cliente, int rca)
{
    const kv::Decimal limite = LimiteDisponivel(cliente, rca);
    // The limit is read even for a cash plan. A term of 0 or less passes whatever the limit;
    // otherwise the available credit must be above zero.
    return PrazoMedioPP(plano) <= 0 || limite > kv::Decimal();
}

bool PermiteVendaCPF(const QString &documento, int operacao)
{
    // More than 11 digits once punctuation is removed counts as a CNPJ: "12.345.678/0001-90" gives
    // 14 digits and passes without the operation lookup.
    if (SoDigitos(documento).size() > 11)
        return true;
    return checagempedido::texto(
               QStringLiteral("select eol_vende_cpf from eol where eolempparcod = :0 and eolopnfcod=:1"),
               QVariantList{CodigoEmpresa, operacao})
           == QLatin1String("S");
}

int PlanoMaximoCliente(int cliente)
{
    return RetornaValor(QStringLiteral("select cli_plano_pagamento from cli where cliparcod = :0"), cliente).toInt();
}

bool ConfirmaPlanoMaximoCliente(int plano, int planoMaximo)
{
    // The question is only asked when the plans differ and conf_emi_msg_pp_dife is "S".
    return plano == planoMaximo || TextoConfiguracao("conf_emi_msg_pp_dife", CodigoEmpresa) != QLatin1String("S")
           || Mensagem(QStringLiteral("Esse plano de pagamento não é o plano de pagamento máximo deste cliente. "
                                      "Deseja gravar este pedido mesmo assim ?"),
                       16)
                  == 6;
}

bool ValidaLimiteFaturamentoCPF(const QString &tipoOperacao, int cliente, int empresa, const kv::Decimal &valor)
{
    const QString tipo = tipoOperacao.trimmed();
    // Only operation types "GC" and "C" are subject to the limit; every other type passes.
    if (tipo != QLatin1String("GC") && tipo != QLatin1String("C"))
        return true;
    // A stored document longer than 11 characters is not a private person's, so it passes.
    if (RetornaValor(QStringLiteral("select length(parcnpjcpf) from par where parcod=:0"), cliente).toInt() > 11)
        return true;
    const kv::Decimal limite = kv::ValorDecimal(
        RetornaValor(QStringLiteral("select conf_perc_fat_CPF from conf where confempparcod=:0"), empresa));
    // A limit of zero or less counts as no limit configured.
    if (limite <= kv::Decimal())
        return true;
    // The value is bound: a number written into the statement would split
    // at a decimal comma.
    const kv::Decimal percentual = kv::ValorDecimal(RetornaValor(
        QStringLiteral("select f_perc_fatcpf(:0, cast(:1 as numeric))"), QVariantList{empresa, valor.toVariant()}));
    // Reaching the limit exactly still passes; only a share above it is refused.
    if (limite >= percentual)
        return true;
    // Asked inside the saves' transactions, with the customer's and the
    // stock rows locked: the refusal is then raised for the save to show
    // once it has rolled back.
    kv::RecusaOperacao(QStringLiteral("Pedido não aceito! Este pedido totalizaria : ") + percentual.format(u"#,##0.00")
                           + QStringLiteral("% de Faturamento para CPF\r\nO LIMITE ATUAL É DE : ")
                           + limite.format(u"#,##0.00") + QStringLiteral("%"),
                       4);
}

bool ValidaValorMinimoBoleto(bool ativo, int cobranca, int cliente, int plano, const kv::Decimal &valor,
                             const kv::Decimal &valorAtendido)
{
    if (!ativo || checagempedido::tipoDocumentoCobranca(cobranca) != QLatin1String("BO"))
        return true;
    // Example: a value of 300 over 3 instalments gives 100 each, and a customer minimum of 120
    // raises. With no instalments, the whole value counts as one.
    const int parcelas = NumeroParcelasPlano(plano);
    const kv::Decimal parcela = parcelas > 0 ? valor / kv::Decimal(parcelas) : valor;
    const kv::Decimal minimo =
        kv::ValorDecimal(RetornaValor(QStringLiteral("select cli_valorminbol from cli where cliparcod = :0"), cliente));
    if (parcela < minimo)
        throw Exception(QStringLiteral("As parcelas deste pedido estão abaixo do valor mínimo para boleto!\r\n"
                                       "Número de Parcelas:")
                        + QString::number(parcelas) + QStringLiteral("\r\nValor das Parcelas: ")
                        + parcela.format(u"#,##0.00") + QStringLiteral("\r\nValor Mínimo para Boleto: ")
                        + minimo.format(u"#,##0.00"));
    // The expenses check runs only when something was served and the plan has instalments.
    // Example: 2.50 per boleto over 4 instalments needs at least 10 served.
    if (valorAtendido > kv::Decimal() && parcelas > 0) {
        const kv::Decimal despesa =
            kv::ValorDecimal(RetornaValor(QStringLiteral("select clidespbol from cli where cliparcod=:0"), cliente));
        if (valorAtendido < despesa * kv::Decimal(parcelas))
            throw Exception(QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto."));
    }
    return true;
}

void ValidaNumeroCheque(TField *numeroCheque, int cobranca, TField *banco, TField *agencia, TField *conta,
                        const QString &textoDigitado)
{
    // Nothing typed, or a collection type that is not "CH", leaves the field as it is.
    if (textoDigitado.isEmpty() || checagempedido::tipoDocumentoCobranca(cobranca) != QLatin1String("CH"))
        return;
    // The typed text is what gets tested as a reader line. The six-digit check further down reads
    // the field's own value instead.
    if (checagempedido::linhaCMC7(textoDigitado)) {
        QVariant partes;
        try {
            partes = DecodificaCMC7(textoDigitado);
        } catch (const kv::BaseException &) {
            // A reader line whose account field is not a number is no line at
            // all: refused like one that does not split.
            partes = QVariant();
        }
        const QVariantList lista = partes.toList();
        // Anything other than a list of exactly four parts clears the number and stops the caller.
        if (partes.typeId() != QMetaType::QVariantList || lista.size() != 4) {
            numeroCheque->Clear();
            Abort();
        }
        // The parts go in order to bank, agency, account and cheque number.
        banco->SetAsString(lista.at(0).toString());
        agencia->SetAsString(lista.at(1).toString());
        conta->SetAsString(lista.at(2).toString());
        numeroCheque->SetAsString(lista.at(3).toString());
        return;
    }
    if (!checagempedido::numeroChequeValido(numeroCheque->AsString())) {
        Mensagem(QStringLiteral("O Número do cheque deve ter um formato de 6 dígitos - 000000."), 8);
        numeroCheque->Clear();
        Abort();
    }
}

bool RCAComissaoConfigurada(int rca, int cobranca)
{
    // Only commission type "C" depends on the collection type; every other type is true.
    if (checagempedido::texto(QStringLiteral("select rca_tipo_comissao from rca where rcaparcod=:0"), rca)
        != QLatin1String("C"))
        return true;
    // A rate row in crtc must exist for the representative's commission class, this collection
    // type and the current company.
    return ExisteRegistro(QStringLiteral("Select crtcperccom from rca join crtc on rcaparcod=:0 and crtccrcod=rcacrcod "
                                         "join tc on tccod=:1 and crtctccod=tccod and crtcempparcod=:2"),
                          QVariantList{rca, cobranca, CodigoEmpresa});
}

bool DataAposFechamentoCaixa(int caixa, const QDateTime &data)
{
    // The comparison is strict: a closing on the same day as `data` gives false.
    return UltimoFechamentoCaixa(caixa) < data.date();
}
