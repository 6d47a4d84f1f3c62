/*
 * Gives each of the component's driver operations its default body, which passes the arguments
 * unchanged to the driver returned by ECF() and adds nothing of its own. A component that
 * overrides one of these takes over that step, and its checks and log text then apply to it.
 * Without an override the call ends in the driver's method of the same name. ECF() must return a
 * driver before any of these runs, since none of them tests it.
 */
#include "ecf/base/DonoECF.h"

#include "ecf/base/TRURoECFClass.h"

// The loading and reading defaults take no arguments; each is one call to the driver's method of
// the same name.
void TRURoECFComponente::CarregaAliquotas() { ECF()->CarregaAliquotas(); }
void TRURoECFComponente::LerTotaisAliquota() { ECF()->LerTotaisAliquota(); }
void TRURoECFComponente::CarregaTotalizadoresNaoTributados() { ECF()->CarregaTotalizadoresNaoTributados(); }
void TRURoECFComponente::CarregaFormasPagamento() { ECF()->CarregaFormasPagamento(); }
void TRURoECFComponente::LerTotaisFormaPagamento() { ECF()->LerTotaisFormaPagamento(); }
void TRURoECFComponente::CarregaRelatoriosGerenciais() { ECF()->CarregaRelatoriosGerenciais(); }
void TRURoECFComponente::CarregaComprovantesNaoFiscais() { ECF()->CarregaComprovantesNaoFiscais(); }
void TRURoECFComponente::LerTotaisComprovanteNaoFiscal() { ECF()->LerTotaisComprovanteNaoFiscal(); }
void TRURoECFComponente::CarregaUnidadesMedida() { ECF()->CarregaUnidadesMedida(); }

// The line and the image index reach the driver as given; an index means nothing at this level.
void TRURoECFComponente::LinhaRelatorioGerencial(const QString &linha, int indiceBMP)
{
    ECF()->LinhaRelatorioGerencial(linha, indiceBMP);
}

void TRURoECFComponente::LinhaCupomVinculado(const QString &linha) { ECF()->LinhaCupomVinculado(linha); }

// The four arguments reach the driver unchanged and in the same order, and the COO and codes are
// not checked here.
void TRURoECFComponente::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto,
                                            const QString &codComprovanteNaoFiscal, const kv::Decimal &valor)
{
    ECF()->AbreCupomVinculado(coo, codFormaPagto, codComprovanteNaoFiscal, valor);
}

void TRURoECFComponente::PulaLinhas(int numLinhas) { ECF()->PulaLinhas(numLinhas); }
void TRURoECFComponente::CortaPapel(bool corteParcial) { ECF()->CortaPapel(corteParcial); }
void TRURoECFComponente::FechaRelatorio() { ECF()->FechaRelatorio(); }

void TRURoECFComponente::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    ECF()->AbreNaoFiscal(cpfCnpj, nome, endereco);
}

void TRURoECFComponente::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs)
{
    ECF()->RegistraItemNaoFiscal(codCNF, valor, obs);
}

void TRURoECFComponente::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    ECF()->SubtotalizaNaoFiscal(descontoAcrescimo, mensagemRodape);
}

void TRURoECFComponente::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                                  const QString &observacao, bool imprimeVinculado)
{
    // imprimeVinculado is passed through as given; whether a linked coupon follows is left to the
    // driver.
    ECF()->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, observacao, imprimeVinculado);
}

void TRURoECFComponente::FechaNaoFiscal(const QString &observacao, int indiceBMP)
{
    ECF()->FechaNaoFiscal(observacao, indiceBMP);
}

void TRURoECFComponente::CancelaNaoFiscal() { ECF()->CancelaNaoFiscal(); }
