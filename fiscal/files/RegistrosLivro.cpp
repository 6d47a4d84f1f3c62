/*
 * Writes the block 0 records 0005, 0100 and 0125 through LivroPipe::Grava, so each line is counted
 * under block 0. ContribuinteLivro runs its company query once, in its constructor, and then
 * answers field lookups from that row, so one object can serve several records.
 */
#include "fiscal/files/RegistrosLivro.h"

#include "fiscal/files/ConsultaFiscal.h"
#include "fiscal/files/LivroPipe.h"
#include "fiscal/files/OpcoesLivro.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"

namespace kv::fiscal {

// The company is bound as parameter :0, and the lookups read the row the query stands on.
ContribuinteLivro::ContribuinteLivro(int empresa)
    : m_q(AbreConsulta(QStringLiteral("select pardes, parcnpjcpf, parierg, munufsigla, muncod, muncodibge, parfan, "
                                      "parcep, parrua, parbai, parfone, parfax, paremail "
                                      "from par join mun on parmuncod = muncod where parcod = :0"),
                       empresa))
{
}

ContribuinteLivro::~ContribuinteLivro() = default;

QString ContribuinteLivro::operator()(const char *campo) const
{
    // With no row, every field reads as empty instead of failing.
    return m_q->Eof() ? QString() : Txt(*m_q, campo);
}

void Grava0005(LivroPipe &l, const ContribuinteLivro &e)
{
    l.Avisa(QStringLiteral("REGISTRO 0005: DADOS COMPLEMENTARES DO CONTRIBUINTE"));
    // Only the CEP is reduced to digits; the empty strings hold the positions of fields this
    // record leaves blank.
    l.Grava(QStringLiteral("0"), {QStringLiteral("0005"), e("parfan"), SoDigitos(e("parcep")), e("parrua"), QString(),
                                  QString(), e("parbai"), QString(), QString(), e("parfone"), e("parfax"),
                                  e("paremail")});
}

void Grava0100(LivroPipe &l, int empresa)
{
    auto cont = AbreConsulta(QStringLiteral("select emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, "
                                            "emp_cont_uf, emp_cont_cep, emp_cont_rua, emp_cont_bairro, "
                                            "emp_cont_fone, emp_cont_fax, emp_cont_email from emp where empparcod = :0"),
                             empresa);
    // The same empty-on-no-row rule as ContribuinteLivro, for the accountant columns of the
    // company row.
    auto c = [&cont](const char *campo) { return cont->Eof() ? QString() : Txt(*cont, campo); };
    l.Avisa(QStringLiteral("REGISTRO 0100: DADOS DO CONTABILISTA"));
    l.Grava(QStringLiteral("0"), {QStringLiteral("0100"), c("emp_cont_nome"), c("emp_cont_cnpj"), c("emp_cont_cpf"),
                                  c("emp_cont_crc"), c("emp_cont_uf"), c("emp_cont_cep"), c("emp_cont_rua"), QString(),
                                  QString(), c("emp_cont_bairro"), QString(), QString(), c("emp_cont_fone"),
                                  c("emp_cont_fax"), c("emp_cont_email")});
}

void Grava0125(LivroPipe &l)
{
    // The values are read from the ini file on each call, with its placeholders when unset.
    const SoftwareHouse sh = LeSoftwareHouse();
    l.Avisa(QStringLiteral("REGISTRO 0125: DADOS DO TECNICO/EMPRESA"));
    // The fifth field is always written empty.
    l.Grava(QStringLiteral("0"), {QStringLiteral("0125"), sh.nome, sh.cnpj, sh.cpf, sh.fone, QString(), sh.email});
}

} // namespace kv::fiscal
