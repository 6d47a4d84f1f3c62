#include "core/RegistroParceiro.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <QVariantList>

#include <array>
#include <optional>

namespace registroparceiro {

constexpr int kCadastros = int(kv::CadastroParceiro::Promotor) + 1;

std::array<std::optional<kv::CadastroAberto>, kCadastros> &abertos()
{
    static std::array<std::optional<kv::CadastroAberto>, kCadastros> lista;
    return lista;
}

struct Papel {
    kv::CadastroParceiro cadastro;
    const char *tabela;
    const char *chave;
};

// The role tables in the order in which their statements are written.
constexpr Papel kPapeis[] = {
    {kv::CadastroParceiro::Representante, "rep", "repparcod"},
    {kv::CadastroParceiro::Cliente, "cli", "cliparcod"},
    {kv::CadastroParceiro::RCA, "rca", "rcaparcod"},
    {kv::CadastroParceiro::Motorista, "mot", "motparcod"},
    {kv::CadastroParceiro::Promotor, "prom", "promparcod"},
    {kv::CadastroParceiro::Supervisor, "supervisor", "sup_parcod"},
};

// The customer's own checks, before its statement is written. A branch
// needs a head office other than itself: a head office switched to a branch
// still holds its own code there, and a branch of itself could never be
// deleted.
void preparaCliente(const kv::CadastroAberto &cliente)
{
    TDataSet *ds = cliente.papel->DataSet();
    TField *matriz = ds->FieldByName(QStringLiteral("cliparcodm"));
    const int proprio = ds->FieldByName(QStringLiteral("cliparcod"))->AsInteger();
    const bool semMatriz = matriz->IsNull() || matriz->AsInteger() <= 0 || matriz->AsInteger() == proprio;
    if (ds->FieldByName(QStringLiteral("clista"))->AsString() != QLatin1String("M") && semMatriz
        && cliente.ItemStatus && cliente.ItemStatus() == 1) {
        Mensagem(QStringLiteral("Informe a empresa matriz deste cliente."), 4);
        if (cliente.FocaMatriz)
            cliente.FocaMatriz();
        Abort();
    }
    if (ds->FieldByName(QStringLiteral("clista"))->AsString() == QLatin1String("M"))
        matriz->SetValue(ds->FieldByName(QStringLiteral("cliparcod"))->Value());
}

// The role row's key: the key column of the open register's role table.
// A role dataset over "select *" may hold columns it does not write before
// its key (the supervisor's older name of the code comes first), so the
// first field is only the fallback.
TField *chavePapel(TDataSet *papel)
{
    for (const Papel &p : kPapeis)
        if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(p.cadastro);
            aberto && aberto->papel && aberto->papel->DataSet() == papel)
            return papel->FieldByName(QString::fromLatin1(p.chave));
    return papel->Fields()[0];
}

} // namespace registroparceiro

namespace kv {

void RegistraCadastroParceiro(const CadastroAberto &cadastro)
{
    registroparceiro::abertos()[size_t(cadastro.cadastro)] = cadastro;
}

void RetiraCadastroParceiro(CadastroParceiro cadastro)
{
    registroparceiro::abertos()[size_t(cadastro)].reset();
}

CadastroAberto *CadastroParceiroAberto(CadastroParceiro cadastro)
{
    auto &item = registroparceiro::abertos()[size_t(cadastro)];
    return item ? &*item : nullptr;
}

CadastroAberto *UltimoCadastroParceiroAberto()
{
    CadastroAberto *ultimo = nullptr;
    for (auto &item : registroparceiro::abertos())
        if (item)
            ultimo = &*item;
    return ultimo;
}

TDataSource *PapelParceiroAberto()
{
    TDataSource *papel = nullptr;
    for (CadastroParceiro c : {CadastroParceiro::Representante, CadastroParceiro::Supervisor, CadastroParceiro::RCA,
                               CadastroParceiro::Cliente, CadastroParceiro::Motorista, CadastroParceiro::Promotor})
        if (const CadastroAberto *aberto = CadastroParceiroAberto(c); aberto && aberto->papel)
            papel = aberto->papel;
    return papel;
}

} // namespace kv

TForm *FormParceiroAberto()
{
    const kv::CadastroAberto *aberto = kv::UltimoCadastroParceiroAberto();
    return aberto ? aberto->form : nullptr;
}

TDataSet *DadosParceiroAberto()
{
    TDataSource *fonte = kv::PapelParceiroAberto();
    return fonte ? fonte->DataSet() : nullptr;
}

void GeraSQLPapeisParceiro()
{
    using namespace registroparceiro;
    for (const Papel &p : kPapeis) {
        const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(p.cadastro);
        if (!aberto || !aberto->papel)
            continue;
        TDataSet *ds = aberto->papel->DataSet();
        if (p.cadastro == kv::CadastroParceiro::Cliente)
            preparaCliente(*aberto);
        // A new role row is written with the columns that are set when its
        // statement is built; the partner code and the customer's head office
        // come only after the partner row was applied, so they must already
        // be columns of the statement.
        if (ds->State() == dsInsert || ds->UpdateStatus() == usInserted) {
            TField *chave = ds->FieldByName(QString::fromLatin1(p.chave));
            if (chave->IsNull())
                chave->SetAsInteger(0);
            if (p.cadastro == kv::CadastroParceiro::Cliente) {
                TField *matriz = ds->FieldByName(QStringLiteral("cliparcodm"));
                if (matriz->IsNull())
                    matriz->SetAsInteger(0);
            }
        }
        ValidaEGeraSQL(aberto->papel, QString::fromLatin1(p.tabela), QString::fromLatin1(p.chave));
    }
}

void CriaSequenciasEmpresa(bool inserido, int codigo)
{
    using kv::CadastroParceiro;
    TDataSet *papel = DadosParceiroAberto();

    if (inserido) {
        if (papel) {
            papel->Edit();
            registroparceiro::chavePapel(papel)->SetAsInteger(codigo);
            papel->Post();
        }
        if (const kv::CadastroAberto *empresa = kv::CadastroParceiroAberto(CadastroParceiro::Empresa);
            empresa && !empresa->gravacaoPropria)
            kv::CriaSequenciasNumeracao(codigo);
        if (const kv::CadastroAberto *cliente = kv::CadastroParceiroAberto(CadastroParceiro::Cliente);
            cliente && cliente->papel) {
            TDataSet *cli = cliente->papel->DataSet();
            cli->Edit();
            cli->FieldByName(QStringLiteral("cliparcodm"))->SetAsInteger(codigo);
            cli->Post();
        }
    }

    if (papel && papel->UpdatesPending())
        papel->ApplyUpdates();

    if (const kv::CadastroAberto *fornecedor = kv::CadastroParceiroAberto(CadastroParceiro::Fornecedor);
        fornecedor && fornecedor->GravarCondicaoNegociacao)
        fornecedor->GravarCondicaoNegociacao();

    if (const kv::CadastroAberto *rca = kv::CadastroParceiroAberto(CadastroParceiro::RCA); rca && rca->papel) {
        const TDataSet *ds = rca->papel->DataSet();
        auto valor = [ds](const char *coluna) { return ds->FieldByName(QString::fromLatin1(coluna))->Value(); };
        // The values go as they are: an empty birth date or bank stays empty
        // instead of becoming a zero date or bank 0.
        ExecutaSQL(QStringLiteral("update rca set rcafili=:0,rcadnasc=:1,rcabancod=:2,rcaag=:3,rcacc=:4,rcapis=:5"
                                  " where rcaparcod=:6"),
                   QVariantList{valor("rcafili"), valor("rcadnasc"), valor("rcabancod"), valor("rcaag"),
                                valor("rcacc"), valor("rcapis"), valor("rcaparcod")});
    }
}

namespace kv {

void CriaSequenciasNumeracao(int codigo)
{
    const QString sufixo = QString::number(codigo) + QStringLiteral(" start 1");
    ExecutaSQL(QStringLiteral("create sequence seq_pc") + sufixo);
    ExecutaSQL(QStringLiteral("create sequence seq_cpr") + sufixo);
    ExecutaSQL(QStringLiteral("create sequence seq_pv") + sufixo);
}

} // namespace kv
