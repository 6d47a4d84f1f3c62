#pragma once
// Whether a customer may buy on the order's terms: the payment plan's
// average term against the company's and the customer's limits, the credit
// still available, the company's share of invoicing to private persons, the
// boleto minimum, a cheque number or CMC7 line typed into a payment document,
// the representative's commission for the collection type, and the last
// closing of a cash register. A false answer is not an error: the callers
// show their own refusal.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

class TField;

// Average term of a price-book payment plan (pp), in days.
int PrazoMedioPP(int plano);
// Average term and number of instalments of a payment plan (plpg).
int PrazoMedioPlanoPagamento(int plano);
int NumeroParcelasPlanoPagamento(int plano);
// The customer's maximum term in days.
int ClientePrazoMaximo(int cliente);
// The customer's maximum term covers the plan: in the company's mode "X" the
// term of the customer's special plan (else the plan's, through its column),
// otherwise the plan's average term.
bool ValidaPrazoPlano(int plano, int cliente);
// The plan's average term stays within the company's maximum for credit
// sales (not configured: 0) and passes ValidaPrazoPlano.
bool ValidaPrazoMaximoCredito(int plano, int cliente);
// Credit still available in the current company: the representative's when
// one is given, else the customer's.
kv::Decimal LimiteDisponivel(int cliente, int rca);
// A cash plan (average term 0 or less), or credit left.
bool PlanoAVistaOuComLimite(int plano, int cliente, int rca);
// A CNPJ may always buy; a CPF only under an operation the company sells to
// private persons.
bool PermiteVendaCPF(const QString &documento, int operacao);
// True, or, when a private person's order of `valor` would take the
// company's share of invoicing to private persons above its limit, warns
// "Pedido não aceito! ..." and stops the caller silently; inside a
// transaction the warning is raised (kv::RecusaGravacao) for the save to
// show after its rollback.
bool ValidaLimiteFaturamentoCPF(const QString &tipoOperacao, int cliente, int empresa, const kv::Decimal &valor);
// True, or raises when a boleto instalment falls below the customer's
// minimum, or the value served does not pay the boleto expenses.
bool ValidaValorMinimoBoleto(bool ativo, int cobranca, int cliente, int plano, const kv::Decimal &valor,
                             const kv::Decimal &valorAtendido);
// The exit check of the document number of a cheque line (collection type
// of kind "CH") for the text last typed into it: a CMC7 line from a cheque
// reader fills bank, agency, account and number; anything else must be a
// six-digit number other than 0. A refusal clears the number and stops the
// caller silently. Nothing typed: nothing to check.
void ValidaNumeroCheque(TField *numeroCheque, int cobranca, TField *banco, TField *agencia, TField *conta,
                        const QString &textoDigitado);
// The customer's maximum payment plan (cli_plano_pagamento; 0 when none).
int PlanoMaximoCliente(int cliente);
// True when an order may be saved with the payment plan `plano` against the
// customer's maximum plan `planoMaximo`: the same plan, a company that does
// not ask (conf_emi_msg_pp_dife other than 'S'), or Yes to "Esse plano de
// pagamento não é o plano de pagamento máximo deste cliente. ...". A
// question: the saves ask it before their transaction begins.
bool ConfirmaPlanoMaximoCliente(int plano, int planoMaximo);
// True unless the representative's commission depends on the collection
// type and no rate is configured for it in the current company.
bool RCAComissaoConfigurada(int rca, int cobranca);
// True when the register's last closing day is before the day of `data`.
bool DataAposFechamentoCaixa(int caixa, const QDateTime &data);
