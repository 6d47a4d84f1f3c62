#pragma once
// The rules of a cash register's row (table cx) that its register screen
// and the finance data module's lookup dataset share, and the register's
// save.

class TDataSet;
class TQuery;

namespace kv {

// The bank data of a register, in the order bank, agency, current account:
// a register without a bank is a plain cash box and may carry no agency or
// account ("Informe o banco."), unless `contaBancaria` requires the bank
// itself; a register with a bank needs its agency ("Informe a agência.") and
// its account ("Informe a conta corrente."). Each refusal is a field error
// on the field to correct.
void ConfereDadosBancarios(TDataSet *caixa, bool contaBancaria);
// The last own cheque number, when given, has six digits ("O Cheque deve
// ter 6 dígitos").
void ConfereChequeCaixa(TDataSet *caixa);

// Posts the register's row and applies it in one transaction owned by
// `dono`. A register new to the database gets, in the same transaction, its
// first closing row dated the day before the server's date, so that
// postings are allowed from its creation day on. On failure everything is
// rolled back and the error raised again; the row stays pending (or in
// edit) for the user to correct and save again.
void GravaCaixa(TQuery &caixa, const void *dono);

// Applies the deletion of register `codigo`, pending in `caixa`, in one
// transaction owned by `dono`: the register's row is locked first and its
// movements in `empresa` looked up again, so a posting being written on it
// meanwhile (which holds the row for key share) is waited for and then
// refuses the deletion with "Esse caixa não pode ser excluído pois possui
// movimentos.". On failure everything is rolled back and the error raised
// again.
void ExcluiCaixa(TQuery &caixa, int codigo, int empresa, const void *dono);

} // namespace kv
