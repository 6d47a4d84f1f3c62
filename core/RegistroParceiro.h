#pragma once
// Customers, suppliers, companies, employees, representatives, drivers,
// promoters and supervisors are all partners: one par row, edited through
// the central data module's shared partner dataset, plus the row of the role
// table of the register that is open (cli, rca ...), edited through a
// dataset of that register. Saving the partner carries the save over to the
// role row and to what a new partner needs (its code in the role row, the
// numbering sequences of a new company).
//
// The registers live in higher layers; while one is open it describes
// itself here, and the partner save asks here which one is open. At most
// one is open at a time in practice. User-interface thread only.

#include <QString>

#include <functional>

class TForm;
class TDataSet;
class TDataSource;

namespace kv {

// The partner registers, in the order in which the open one is looked for.
enum class CadastroParceiro {
    Fornecedor,
    Empresa,
    Funcionario,
    Representante, // supplier representatives (rep)
    RCA,
    Cliente,
    Motorista,
    Supervisor,
    Promotor,
};

// What an open partner register offers the partner save.
struct CadastroAberto {
    CadastroParceiro cadastro = CadastroParceiro::Cliente;
    TForm *form = nullptr;
    // The role row's data source; null for the supplier, company and
    // employee registers, whose own rows are not saved with the partner.
    TDataSource *papel = nullptr;
    // The register writes its partner and role rows itself (the company
    // and employee registers keep their own partner dataset): the shared
    // partner save, saving another register's partner meanwhile, leaves
    // its rules alone.
    bool gravacaoPropria = false;
    // The register's rights, which its toolbar follows.
    bool incluir = false;
    bool excluir = false;
    bool alterar = false;

    // Customer register: items of the status (DBRGStatus) and situation
    // (CliRGSituacao) radio groups, and the focus on the head-office field.
    std::function<int()> ItemStatus;
    std::function<int()> ItemSituacao;
    std::function<void()> FocaMatriz;
    // Customer register: the dependent rows saved with the customer (the
    // sales data module's cached queries over clisoc, clir, cliban, clirca,
    // clitc and clipcred), the per-product stock list with its mark column
    // X, and the price book for which that list was last saved.
    TDataSet *QueryCliSoc = nullptr;
    TDataSet *QueryCliR = nullptr;
    TDataSet *QueryCliBan = nullptr;
    TDataSet *QueryCliRCA = nullptr;
    TDataSet *QueryCliTC = nullptr;
    TDataSet *QueryCliPCred = nullptr;
    TDataSet *QueryEstCli = nullptr;
    int *LivroPrecoEstCli = nullptr;

    // Supplier register: stores the negotiation-condition memo when changed.
    std::function<void()> GravarCondicaoNegociacao;
};

// A register announces itself when it opens and withdraws when it closes.
void RegistraCadastroParceiro(const CadastroAberto &cadastro);
void RetiraCadastroParceiro(CadastroParceiro cadastro);
// The register of that kind while it is open; null otherwise.
CadastroAberto *CadastroParceiroAberto(CadastroParceiro cadastro);
// The last open register in the order of the enumeration; null when none.
CadastroAberto *UltimoCadastroParceiroAberto();
// The role data source of the open register, looked for in the order
// representative, supervisor, sales representative, customer, driver,
// promoter (the last that applies); null when none.
TDataSource *PapelParceiroAberto();

} // namespace kv

// The form of the last open partner register, in the order of the
// enumeration; null when none.
TForm *FormParceiroAberto();
// The role dataset of the open register (see kv::PapelParceiroAberto); null
// when none.
TDataSet *DadosParceiroAberto();

// For the partner dataset's BeforePost: checks the role row of the open
// register and writes its insert or modify statement. A customer that is
// not a head office, has none and whose status group is on item 1 is
// refused ("Informe a empresa matriz deste cliente.", then a silent abort);
// a head office is its own head office.
void GeraSQLPapeisParceiro();

// For the partner dataset's AfterPost, inside its transaction, after the
// partner row was applied. `inserido`: the partner row was new, and `codigo`
// is the code drawn for it. A new partner's role row gets the code; a new
// company gets its numbering sequences (seq_pc, seq_cpr, seq_pv + code); a
// new customer is its own head office; pending role rows are applied; the
// supplier's negotiation memo and the representative's personal data are
// written. Any error propagates for the caller to roll back.
void CriaSequenciasEmpresa(bool inserido, int codigo);

namespace kv {

// The numbering sequences of a new company (seq_pc, seq_cpr and seq_pv
// followed by its code, each starting at 1), inside the caller's
// transaction; they exist from its commit on.
void CriaSequenciasNumeracao(int codigo);

} // namespace kv
