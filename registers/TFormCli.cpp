/*
 * Edits a customer as two linked rows, the partner in QueryPar and the customer in QueryCli,
 * together with their lists and text columns. Loading reopens QueryCli by code, and its
 * after-scroll reloads the partner, memos, addresses, lists and summary; each state change sets
 * which controls are enabled. Saving snapshots the typed screen and posts QueryPar, whose
 * before-post validates and posts QueryCli; grava then applies every cached set in one transaction
 * before reloading. Altering needs a record-in-use mark on the customer, cleared by the save and
 * released on cancel or close.
 */
#include "registers/TFormCli.h"
#include "registers/RotinasParceiro.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "core/TRelatorioJasper.h"
#include "core/RotinasDesktop.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "core/RotinasData.h"
#include "core/TextoControles.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasCompartilhadas.h"
#include "registers/AbaConsultaCliente.h"
#include "registers/ConsultaEndereco.h"
#include "registers/ConsultasCadastroCliente.h"
#include "registers/ListasCliente.h"
#include "platform/ui/TDBRadioGroup.h"
#include "shell/PrivilegiosEspeciais.h"
#include "registers/ConsultasParceiro.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "registers/TFormConsultaCNPJReceita2.h"
#include "registers/TDMPar.h"
#include "shell/AbrirRotina.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/InformacoesGerais.h"

#include <QApplication>
#include <QPointer>
#include <QVariantList>

#include <tuple>

#include <string_view>

TFormCli *FormCli = nullptr;

namespace tformcli {

// Block note given to every new customer when its row is posted, also shown in the block memo and
// kept as that memo's read text.
const QString kBloqueioNovo = QStringLiteral("CLIENTE NAO ANALISADO PELO CREDITO");

using Obrigatorio = kv::CampoObrigatorio;

// Columns and their labels that a partner post requires, checked by QueryParBeforePost.
extern const Obrigatorio kObrigatoriosPar[11];
const Obrigatorio kObrigatoriosPar[11] = {
    {"pardes", "Razão / Nome"}, {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"parierg", "I.E./R.G."},
    {"parfan", "Nome Fantasia"}, {"parrua", "Endereço"},           {"parbai", "Bairro"},
    {"parmuncod", "Município"}, {"parcep", "CEP"},                 {"parfone", "Fone"},
    {"pardddfone", "DDD"},      {"parpaiscod", "País"},
};

// Columns and labels required when the customer row is posted, checked by QueryCliBeforePost.
extern const Obrigatorio kObrigatoriosCli[12];
const Obrigatorio kObrigatoriosCli[12] = {
    {"clista", "Status"},
    {"cliruaent", "Endereço de Entrega - Rua"},
    {"clibaient", "Bairro de Entrega"},
    {"climuncodent", "Município de Entrega"},
    {"cliruacob", "Endereço de Cobrança - Rua "},
    {"clibaicob", "Bairro de Cobrança"},
    {"clicontcob", "Contato Cobrança"},
    {"climuncodcob", "Município de Cobrança"},
    {"clibloq", "Bloqueio"},
    {"cliracod", "Ramo de Atividade"},
    {"cliloccod", "Localidade"},
    {"cli_ie_ent", "Inscr. Estatudal - End. de Entrega"},
};

template <size_t N>
void exigeCampos(TDataSet *ds, const Obrigatorio (&campos)[N])
{
    kv::ExigeCampos(ds, campos);
}

bool emEdicao(const TDataSet *ds)
{
    return kv::EmEdicao(ds);
}

QString nomeParceiro(int codigo)
{
    return kv::NomeDoParceiro(codigo);
}

// The columns the choice "Repetir Endereço Comercial" stores, by item.
const char *const kCopia[] = {nullptr, "E", "C", "T"};

} // namespace tformcli

using namespace tformcli;

// The open-register entry and the global pointer are cleared only when they refer to this form.
// The reference in DMVen is cleared whenever the module exists.
TFormCli::~TFormCli()
{
    if (DMVen)
        DMVen->MostraReferenciaCliente = nullptr;
    if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(kv::CadastroParceiro::Cliente);
        aberto && aberto->form == this)
        kv::RetiraCadastroParceiro(kv::CadastroParceiro::Cliente);
    if (FormCli == this)
        FormCli = nullptr;
}

void TFormCli::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePageIndex(0);
    // The company's customer configuration decides whether the supply group and the import code
    // field are shown.
    const kv::ConfCadastroCliente conf = kv::LeConfCadastroCliente(CodigoEmpresa);
    GBRespAbas->SetVisible(conf.abastecimento);
    const bool importacao = conf.codigoImportacao;
    LabelCodCliImpor->SetVisible(importacao);
    DBEditCliCodCliImpor->SetVisible(importacao);
    IniciaForm(this, &DsCli);
}

TProvedorSQL TFormCli::ProvedorDe(QWidget *codigo) const
{
    for (const auto &l : m_lookups)
        if (l.first == codigo)
            return l.second;
    return {};
}

// Only item 2 enables the responsible-person code. While editing, the chosen item is written to
// clirespabas when it changed, and any other item clears the person and its description: moving
// from 2 to 1 stores 1 and empties clirespabasfunparcod. Outside editing only the controls are
// set.
void TFormCli::RGRespAbasClick(TObject *)
{
    const bool editando = emEdicao(&QueryCli);
    const int item = RGRespAbas->ItemIndex();
    const bool funcionario = item == 2;
    if (editando) {
        TField *resp = QueryCli.FieldByName(QStringLiteral("clirespabas"));
        if (item >= 0 && resp->AsInteger() != item)
            resp->SetAsInteger(item);
        if (!funcionario) {
            TField *quem = QueryCli.FieldByName(QStringLiteral("clirespabasfunparcod"));
            if (!quem->IsNull())
                quem->Clear();
            EditRespAbasDes->Clear();
        }
    }
    DBEditRespAbas->SetEnabled(funcionario && editando);
    EditRespAbasDes->SetEnabled(funcionario);
    LabelRespAbas->SetEnabled(funcionario);
    // The button may not exist, so it is checked first.
    if (bbRespAbas)
        bbRespAbas->SetEnabled(funcionario && editando);
    DBEditRespAbas->SetColor(funcionario ? clWindow : clBtnFace);
    EditRespAbasDes->SetColor(funcionario ? clWindow : clBtnFace);
}

void TFormCli::CBVisitaTodosClick(TObject *)
{
    if (!emEdicao(&QueryCli))
        return;
    const QString valor = CBVisitaTodos->Checked() ? QStringLiteral("S") : QStringLiteral("N");
    // Every visit-day box gets S or N in one pass, and only while the customer row is being
    // edited.
    for (TDBCheckBox *dia : DBCBVisita)
        dia->Field()->SetAsString(valor);
}

// ConfirmaFechamento receives three things: whether the partner is being edited, a save that
// counts as done only when the partner has left edit state, and a cancel.
void TFormCli::FormClose(TObject *Sender, TCloseAction &Action)
{
    // A save refused keeps the screen open as typed.
    if (!kv::ConfirmaFechamento(
            emEdicao(&QueryPar),
            [this] {
                tbGravarClick(tbGravar);
                return !emEdicao(&QueryPar);
            },
            [this] { Cancelar(); })) {
        Action = caNone;
        return;
    }
    // Whoever set it: a mark left by a workstation that stopped is freed by
    // the next one that closes the register on that customer.
    if (clienteCarregado())
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), codigoCliente(), 0);
    // The form's own mark is forgotten here, as the mark on the loaded customer was just released.
    m_marcado = 0;
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Cliente);
    TFormBase::FormClose(Sender, Action);
}

bool TFormCli::clienteCarregado() const
{
    return QueryCli.Active() && !QueryCli.IsEmpty() && codigoCliente() > 0;
}

int TFormCli::codigoCliente() const
{
    return QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger();
}

// Releases only the mark this form set, which tbAlterarClick records in m_marcado.
void TFormCli::liberaMarca()
{
    if (m_marcado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), m_marcado, 0);
    m_marcado = 0;
}

// Rebuilds the screen's enabled state from two conditions: editing the customer row, and, for
// management data, editing with AlteraDadoGerencial.
void TFormCli::DsCliStateChange(TDataSource *Sender)
{
    const bool editando = emEdicao(&QueryCli);
    kv::HabilitaBarraPadrao(this, editando, clienteCarregado(), PodeIncluir, PodeAlterar, PodeExcluir);
    for (TWinControl *c : std::initializer_list<TWinControl *>{DBRGStatus, CliRGSituacao, RGRepetirEndereco, bbConsultar,
                                                               RGRespAbas, RGTipoVisita, CBVisitaTodos})
        c->SetEnabled(editando);
    for (TButton *b : m_botoesEdicao)
        b->SetEnabled(editando);
    // Management data: while editing and with the special right.
    const bool gerencial = editando && AlteraDadoGerencial;
    for (TButton *b : m_botoesGerenciais)
        b->SetEnabled(gerencial);
    // This later call overrides the edit-only enable above, so the situation choice follows the
    // management right.
    CliRGSituacao->SetEnabled(gerencial);
    DBRGTipoPercFin->SetEnabled(editando);
    EditBloqObs->SetReadOnly(!editando);
    // The list panels are cleared on every state change. The first three open with editing;
    // PainelPCred, PainelTC and PainelPlPg open only with the management right.
    for (kv::PainelListaCliente *p : {PainelBan.get(), PainelRef.get(), PainelSoc.get()}) {
        p->Limpar();
        p->Habilitar(editando);
    }
    for (kv::PainelListaCliente *p : {PainelPCred.get(), PainelTC.get(), PainelPlPg.get()}) {
        p->Limpar();
        p->Habilitar(gerencial);
    }
    EditRCAAltCod->Clear();
    EditRCAAltDes->Clear();
    EditRCAAltCod->SetEnabled(editando);
    DsCliLp.AutoEdit = gerencial;
    DBGridLivros->SetReadOnly(!gerencial);
    Consulta->DefineEdicao(editando);
    // Recomputes the supply-responsible controls for the new state.
    RGRespAbasClick(RGRespAbas);
    tbFicha->SetEnabled(!editando);
    // A valid stored number is not changed while altering; a new customer's,
    // or an invalid one, can be typed.
    if (QueryPar.Active()) {
        TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
        const bool travado = DocumentoParceiroTravado(QueryPar, &QueryCli);
        documento->SetReadOnly(travado);
        DBEditParCNPJCPF->SetReadOnly(travado);
    }
    (void)Sender;
}

void TFormCli::tbNovoClick(TObject *)
{
    RGRepetirEndereco->SetItemIndex(0);
    CliRGSituacao->SetItemIndex(0);
    DBRGStatus->SetItemIndex(0);
    for (TEdit *e : {EditRefEnt, EditRefCob, EditObs, EditBloqObs, EditMunDes, EditMunUF, EditMunDesEnt,
                     EditMunUFEnt, EditMunDesCob, EditMunUFCob, EditMatrizDes})
        e->Clear();
    // The read texts are emptied too, so the new customer's memos are compared with empty text at
    // save.
    for (QString &lido : m_lidos)
        lido.clear();
    // Inserting the partner runs QueryParNewRecord.
    QueryPar.Insert();
    // A new customer starts from nothing: its first management data is
    // logged.
    m_fotoGerencial = {};
    PageControl1->SetActivePageIndex(0);
}

void TFormCli::QueryParNewRecord(TDataSet *DataSet)
{
    kv::IniciaNovoParceiro(DataSet);
}

void TFormCli::QueryCliNewRecord(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // The customer row takes the partner's current parcod; for a new partner, grava sets it again
    // once the partner row is applied.
    f("cliparcod")->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    // A new customer starts with status M, for which grava sets cliparcodm to the customer's own
    // code. It is also blocked with the server time as block date, with limit 0 and term 15.
    f("clista")->SetAsString(QStringLiteral("M"));
    f("clibloq")->SetAsString(QStringLiteral("S"));
    f("clibloqauto")->SetAsString(QStringLiteral("S"));
    f("clibloqd")->SetAsDateTime(DataHoraServidor());
    f("clilim")->SetAsInteger(0);
    f("clientsab")->SetAsString(QStringLiteral("N"));
    f("clipz")->SetAsInteger(15);
    f("cli_simplesnacional")->SetAsString(QStringLiteral("N"));
    f("cliimprimeparcelasdanfe")->SetAsString(QStringLiteral("S"));
    f("cliimprimedatahorasaidadanfe")->SetAsString(QStringLiteral("S"));
    f("cli_usa_multa_remessa")->SetAsString(QStringLiteral("S"));
}

// Copies the commercial address from the partner into the delivery address for item 1, the billing
// address for item 2, and both for item 3. Item 0 or none copies nothing, and nothing happens
// outside editing.
void TFormCli::RepetirEndereco()
{
    if (!emEdicao(&QueryCli))
        return;
    const int item = RGRepetirEndereco->ItemIndex();
    if (item <= 0)
        return;
    auto par = [this](const char *c) { return QueryPar.FieldByName(QString::fromLatin1(c))->AsString(); };
    auto cli = [this](const char *c) { return QueryCli.FieldByName(QString::fromLatin1(c)); };
    // Street, district, CEP, municipality, phone, second phone, the
    // address's own column (delivery registration or billing e-mail) with
    // the partner column it takes, and number.
    struct Destino {
        const char *colunas[9];
        TEdit *descricao, *uf;
    };
    const Destino entrega{{"cliruaent", "clibaient", "clicepent", "climuncodent", "clifoneent", "clifaxent",
                           "cli_ie_ent", "parierg", "clinroent"},
                          EditMunDesEnt,
                          EditMunUFEnt};
    const Destino cobranca{{"cliruacob", "clibaicob", "clicepcob", "climuncodcob", "clifonecob", "clifaxcob",
                            "cliemailcob", "paremail", "clinrocob"},
                           EditMunDesCob,
                           EditMunUFCob};
    auto copia = [&](const Destino &d) {
        cli(d.colunas[0])->SetAsString(par("parrua"));
        cli(d.colunas[1])->SetAsString(par("parbai"));
        cli(d.colunas[2])->SetAsString(par("parcep"));
        cli(d.colunas[3])->SetValue(QueryPar.FieldByName(QStringLiteral("parmuncod"))->Value());
        // Phones are stored as area code and number joined: pardddfone 11 and parfone 33330000
        // give 1133330000.
        cli(d.colunas[4])->SetAsString(par("pardddfone") + par("parfone"));
        cli(d.colunas[5])->SetAsString(par("pardddfax") + par("parfax"));
        // The seventh column takes the partner column named in the eighth: the delivery
        // registration comes from parierg, the billing e-mail from paremail.
        cli(d.colunas[6])->SetAsString(par(d.colunas[7]));
        cli(d.colunas[8])->SetAsString(par("parnro"));
        d.descricao->SetText(EditMunDes->Text());
        d.uf->SetText(EditMunUF->Text());
    };
    if (item == 1 || item == 3)
        copia(entrega);
    if (item == 2 || item == 3)
        copia(cobranca);
}

// Validates the partner and, through QueryCli.Post, the customer row. It then generates the
// partner's statements and draws a code when none exists.
void TFormCli::QueryParBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // A new customer whose first write was refused is posted again in edit
    // state, but it is still new for every step below.
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    const bool clienteNovo = QueryCli.State() == dsInsert || QueryCli.UpdateStatus() == usInserted;
    const int codigo = f("parcod")->AsInteger();

    // The address copy runs first, so the copied columns are in the customer row before its
    // required-column check.
    RepetirEndereco();

    TField *documento = f("parcnpjcpf");
    // On insert the document keeps letters and digits only, unless it is *; for example,
    // 12.345.678/0001-90 becomes 12345678000190.
    if (inserindo && documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString());
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }

    // When the company allows repeated documents, the pair of document and registration must be
    // unique, checked both for the delivery registration and for the partner's own.
    const bool cpfRepetido = kv::LeConfCadastroCliente(CodigoEmpresa).cpfRepetido;
    if (cpfRepetido) {
        TField *ieEntrega = QueryCli.FieldByName(QStringLiteral("cli_ie_ent"));
        ValidarCampo::NaoVazio(ieEntrega, QStringLiteral("Preencha a Inscrição Estadual de Entrega."));
        if (kv::DocumentoRepetidoEntrega(documento->AsString(), ieEntrega->AsString(), codigo))
            throw TExcecaoDataSet(QStringLiteral("Já existe um cliente com mesmo CNPJ/CPF e mesma Inscrição Estadual"
                                                 " de Entrega Informada."),
                                  ieEntrega, true);
        ValidarCampo::NaoVazio(f("parierg"), QStringLiteral("Preencha a Inscrição Estadual."));
        if (kv::DocumentoRepetidoParceiro(documento->AsString(), f("parierg")->AsString(), codigo))
            throw TExcecaoDataSet(QStringLiteral("Já existe um Parceiro com mesmo CNPJ/CPF e mesma Inscrição Estadual"
                                                 " Informada."),
                                  f("parierg"), true);
    }

    if (!clienteNovo) {
        // The books per company: of their company, and of the state of the
        // commercial address.
        kv::ConfereLivrosEmpresa(&QueryCliLp, kv::UFDoMunicipioCliente(f("parmuncod")->AsInteger()));
    }
    // The default payment plan is required only for an existing customer.
    if (!clienteNovo)
        ValidarCampo::NaoNuloMaiorQueZero(QueryCli.FieldByName(QStringLiteral("cli_plano_pagamento")),
                                          QStringLiteral("Informe o plano de pagamento padrão"));

    const QDateTime agora = DataHoraServidor();
    f("pardua")->SetAsDateTime(agora);
    if (inserindo)
        f("pardcad")->SetAsDateTime(agora);

    // Without the management right, an empty plan and term take the plan without instalments and
    // its term.
    if (!AlteraDadoGerencial) {
        TField *plano = QueryCli.FieldByName(QStringLiteral("cli_plano_pagamento"));
        if (plano->IsNull())
            plano->SetValue(kv::PlanoSemParcelas());
        TField *prazo = QueryCli.FieldByName(QStringLiteral("clipz"));
        if (prazo->IsNull())
            prazo->SetValue(kv::PrazoPlanoSemParcelas());
    }

    // Situation item 0 stores A and item 1 stores I; any other index leaves parsit as it is.
    if (CliRGSituacao->ItemIndex() == 0 || CliRGSituacao->ItemIndex() == 1)
        f("parsit")->SetAsString(CliRGSituacao->ItemIndex() == 0 ? QStringLiteral("A") : QStringLiteral("I"));

    ValidarCampo::NaoVazio(f("parcontricms"), QStringLiteral("Informe se o cliente é contribuinte de ICMS."));

    const QString municipio = QStringLiteral("Não foi encontrado um município com o código informado.");
    // Both the field's code and the text in the code edit must name an existing municipality.
    if (!kv::MunicipioExisteCliente(f("parmuncod")->AsInteger())
        || !kv::MunicipioExisteCliente(DBEditParMunCod->Text().trimmed().toInt()))
        throw TExcecaoDataSet(municipio, f("parmuncod"), true);

    exigeCampos(DataSet, kObrigatoriosPar);

    if (emEdicao(&QueryCli)) {
        // The head-office rule and the customer row's statement are those
        // every partner register shares.
        QueryCli.Post();
    }

    // A new partner gets a code only when it has none, so a post retried after a refused save
    // keeps the code drawn the first time.
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    if (inserindo && f("parcod")->AsInteger() <= 0)
        f("parcod")->SetAsInteger(kv::NovoCodigoParceiro());
}

// Runs from the partner's post. Required columns are checked first, then the document-dependent
// checks, audit columns and derived values, and last the statements for the partner's roles.
void TFormCli::QueryCliBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    exigeCampos(DataSet, kObrigatoriosCli);

    const QString documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString();
    // A document longer than 11 characters has its delivery registration checked against the state
    // of the delivery municipality. Otherwise the company configuration may require a birth date.
    if (documento.size() > 11) {
        const QString uf = kv::UFDoMunicipioCliente(f("climuncodent")->AsInteger());
        if (InscricaoEstadualInvalida(f("cli_ie_ent")->AsString(), uf))
            throw TExcecaoDataSet(QStringLiteral("Inscrição Estadual para Entrega está Inválida para o estado ") + uf
                                      + QStringLiteral("."),
                                  f("cli_ie_ent"), true);
    } else if (kv::LeConfCadastroCliente(CodigoEmpresa).dataNascimentoObrigatoria) {
        ValidarCampo::NaoNulo(f("clidnasc"), QStringLiteral("Informe a data de nascimento."));
    }

    ValidarCampo::Intervalo(f("cli_perc_bon_troca_pv"),
                            QStringLiteral("O percentual de desconto para troca e bonificação não pode ultrapassar 100%."),
                            kv::Decimal(0), kv::Decimal(100));

    const bool abastecimento = kv::LeConfCadastroCliente(CodigoEmpresa).abastecimento;
    // With supply enabled, a responsible value above 1 requires the person's code.
    if (abastecimento && f("clirespabas")->AsInteger() > 1)
        ValidarCampo::NaoNulo(f("clirespabasfunparcod"), QStringLiteral("Informe o responsável pelo abastecimento."));

    if (const int frequencia = RGTipoVisita->ItemIndex(); frequencia >= 0)
        f("cli_tipo_visita")->SetAsInteger(frequencia);
    const int item = RGRepetirEndereco->ItemIndex();
    // Items 1 to 3 store E, C or T from kCopia; any other index clears the column.
    if (item > 0 && item < 4)
        f("clicopiaendereco")->SetAsString(QString::fromLatin1(kCopia[item]));
    else
        f("clicopiaendereco")->Clear();

    // An insert stamps the creating user and time and the new-customer block note. It keeps the
    // memo and its read text in step, so the note is not written again as a change. An alteration
    // stamps the altering user and time.
    if (inserindo) {
        f("cli_fun_cad")->SetAsInteger(CodigoUsuario);
        f("cli_dt_cad")->SetAsDateTime(DataHoraServidor());
        f("clibloqobs")->SetAsString(kBloqueioNovo);
        EditBloqObs->SetText(kBloqueioNovo);
        m_lidos[3] = kBloqueioNovo;
    } else {
        f("cli_fun_alt")->SetAsInteger(CodigoUsuario);
        f("cli_dt_alt")->SetAsDateTime(DataHoraServidor());
    }

    const QString contribuinte = QueryPar.FieldByName(QStringLiteral("parcontricms"))->AsString();
    f("clicontricms")->SetAsString(contribuinte == QLatin1String("I") ? QStringLiteral("N") : contribuinte);

    // A due day of 0 or empty is allowed; any positive value must lie within 1 to 31.
    if (f("clidiavenc")->AsInteger() > 0)
        ValidarCampo::Intervalo(f("clidiavenc"), QStringLiteral("A data de vencimento deve estar entre 1 e 31."),
                                kv::Decimal(1), kv::Decimal(31));

    GeraSQLPapeisParceiro();
}

// Saves only while the partner is being edited.
void TFormCli::tbGravarClick(TObject *)
{
    if (!emEdicao(&QueryPar))
        return;
    // Whether the customer is new is read before posting, since the post changes the state.
    const bool inserindo = QueryCli.State() == dsInsert || QueryCli.UpdateStatus() == usInserted;
    // Nothing stored gives the customer back as typed, a new one still new,
    // with the code its post drew for another attempt.
    kv::TelaDigitada digitada(this, {&QueryPar, &QueryCli, &QueryCliPlPg, &QueryCliEnd, &QueryCliLp,
                                     &Consulta->QueryEstCli, DMVen ? &DMVen->QueryCliTC : nullptr});
    // The read texts are kept with the snapshot, so they are given back with the datasets when
    // nothing is stored.
    for (QString &lido : m_lidos)
        digitada.Guarda(lido);
    digitada.MantemChave(QueryPar, QStringLiteral("parcod"));
    // A code typed into the focused lookup is checked before the post, and a refusal stops the
    // save.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return;
    if (!kv::PostaCadastro(QueryPar, PageControl1))
        return;
    // Gravada is reached only when grava returns true.
    if (grava(inserindo))
        digitada.Gravada();
}

// Applies the partner, the customer and every list in one transaction, writes each text memo that
// differs from its read text, clears the edit mark and commits. A BaseException rolls back, is
// shown and returns false. After the commit, the cached sets are committed and the customer is
// reloaded.
bool TFormCli::grava(bool inserindo)
{
    const int codigo = QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger();
    TEdit *const memos[] = {EditRefEnt, EditRefCob, EditObs, EditBloqObs};
    const char *const colunas[] = {"clirefent", "clirefcob", "cliobs", "clibloqobs"};
    // Working copies of the read texts. They become the new read texts only after the commit, so
    // after a failed save every changed memo is written again on the next one.
    QString gravados[4];
    for (int i = 0; i < 4; ++i)
        gravados[i] = m_lidos[i];

    TControleTransacao::IniciarTransacao(this);
    try {
        // The partner goes first, since its row must exist before the customer and the lists that
        // carry its code.
        QueryPar.ApplyUpdates();
        // The new code into the customer row (and, for a head office, its
        // head office; a branch keeps the one chosen), then the row itself.
        if (inserindo) {
            QueryCli.Edit();
            QueryCli.FieldByName(QStringLiteral("cliparcod"))->SetAsInteger(codigo);
            if (QueryCli.FieldByName(QStringLiteral("clista"))->AsString() == QLatin1String("M"))
                QueryCli.FieldByName(QStringLiteral("cliparcodm"))->SetAsInteger(codigo);
            QueryCli.Post();
        }
        if (QueryCli.UpdatesPending())
            QueryCli.ApplyUpdates();
        // A log entry is written when charge-type rows are pending or the management data differs
        // from the snapshot taken at load.
        const bool tiposCobranca = DMVen && DMVen->QueryCliTC.Active() && DMVen->QueryCliTC.UpdatesPending();
        if (tiposCobranca || kv::DadosGerenciaisMudaram(m_fotoGerencial, &QueryCli))
            kv::GravaLogDadosGerenciais(CodigoEmpresa, codigo, &QueryCli, tiposCobranca);
        kv::GravaDependentesCliente(codigo);
        if (QueryCliLp.Active() && QueryCliLp.UpdatesPending())
            kv::GravaLivrosEmpresa(&QueryCliLp, codigo);
        if (emEdicao(&QueryCliPlPg))
            QueryCliPlPg.Post();
        // Rows added before the customer had a code carry 0 or less and receive the code here,
        // before the list is applied; QueryCliEnd is handled the same way below.
        for (QueryCliPlPg.First(); !QueryCliPlPg.Eof(); QueryCliPlPg.Next()) {
            TField *cliente = QueryCliPlPg.FieldByName(QStringLiteral("cliplpgcliparcod"));
            if (cliente->AsInteger() <= 0) {
                QueryCliPlPg.Edit();
                cliente->SetAsInteger(codigo);
                QueryCliPlPg.Post();
            }
        }
        if (QueryCliPlPg.UpdatesPending())
            QueryCliPlPg.ApplyUpdates();
        if (emEdicao(&QueryCliEnd))
            QueryCliEnd.Post();
        for (QueryCliEnd.First(); !QueryCliEnd.Eof(); QueryCliEnd.Next()) {
            TField *cliente = QueryCliEnd.FieldByName(QStringLiteral("cliendcliparcod"));
            if (cliente->AsInteger() <= 0) {
                QueryCliEnd.Edit();
                cliente->SetAsInteger(codigo);
                QueryCliEnd.Post();
            }
        }
        if (QueryCliEnd.UpdatesPending())
            QueryCliEnd.ApplyUpdates();
        // The stock marks, left unsaved otherwise.
        kv::GravaEstoqueCliente(codigo);
        // Unbounded text columns are left out of the row's generated
        // statements: they are written here.
        kv::GravaColunasLivresCliente(codigo, QueryCli.FieldByName(QStringLiteral("clicodcont"))->Value(),
                                      QueryCli.FieldByName(QStringLiteral("clilatitude"))->Value(),
                                      QueryCli.FieldByName(QStringLiteral("clilongitude"))->Value());
        // A memo is written only when its text differs from the one read or last saved.
        for (int i = 0; i < 4; ++i)
            if (memos[i]->Text() != gravados[i]) {
                kv::GravaTextoCliente(codigo, QLatin1String(colunas[i]), memos[i]->Text());
                gravados[i] = memos[i]->Text();
            }
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), codigo, 0);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        Mensagem(e.message(), 4);
        return false;
    }
    for (int i = 0; i < 4; ++i)
        m_lidos[i] = gravados[i];
    m_marcado = 0;

    // Default customer data for a new customer comes after the commit; a failure there is shown,
    // but the save stands.
    if (inserindo) {
        try {
            kv::InsereClientePadrao(codigo);
        } catch (const kv::BaseException &e) {
            Mensagem(e.message(), 4);
        }
    }
    // Cached changes are committed only after the transaction succeeded, and then the customer is
    // reloaded from the database.
    QueryPar.CommitUpdates();
    QueryCli.CommitUpdates();
    QueryCliEnd.CommitUpdates();
    QueryCliPlPg.CommitUpdates();
    QueryCliLp.CommitUpdates();
    Consulta->QueryEstCli.CommitUpdates();
    kv::ConfirmaDependentesCliente();
    CarregaCliente(codigo);
    return true;
}

// Leaves edit state and drops the cached changes of the partner, the customer and the additional
// addresses. It then releases this form's mark and reloads the current customer, or none when its
// code is 0 or less.
void TFormCli::Cancelar()
{
    if (emEdicao(&QueryPar))
        QueryPar.Cancel();
    if (emEdicao(&QueryCli))
        QueryCli.Cancel();
    QueryPar.CancelUpdates();
    QueryCli.CancelUpdates();
    QueryCliEnd.CancelUpdates();
    liberaMarca();
    const int codigo = codigoCliente();
    CarregaCliente(codigo > 0 ? codigo : 0);
}

void TFormCli::CarregaCliente(int codigo)
{
    QueryCli.Close();
    QueryCli.Params[0].SetAsInteger(codigo);
    QueryCli.Open();
    // When no customer row exists for the code, the partner is reopened for code 0 and the
    // after-scroll step runs directly, so the screen shows nothing loaded.
    if (QueryCli.IsEmpty()) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(0);
        QueryPar.Open();
        QueryCliAfterScroll(&QueryCli);
    }
    // The controls are refreshed for the loaded state in every case.
    DsCliStateChange(&DsCli);
}

void TFormCli::QueryCliAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->IsEmpty() ? 0 : codigoCliente();
    const QVariantList valores = kv::TextosCliente(codigo);
    TEdit *const memos[] = {EditRefEnt, EditRefCob, EditObs, EditBloqObs};
    // TextosCliente's values are taken in the order 0, 1, 3, 2, so the observations memo reads the
    // fourth value and the block memo the third. Each text is cut to 250 characters.
    const int coluna[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        m_lidos[i] = valores.value(coluna[i]).toString().left(250);
        memos[i]->SetText(m_lidos[i]);
    }
    // The partner is reopened only outside editing, so a partner being typed is not replaced.
    if (!emEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
    }
    QueryCliEnd.Close();
    QueryCliEnd.Params[0].SetAsInteger(codigo);
    QueryCliEnd.Open();
    const QString status = DataSet->FieldByName(QStringLiteral("clista"))->AsString();
    // Status F selects item 1 and shows DBEditCliParCodM, and any other status selects item 0.
    // With no customer loaded, the choice is cleared.
    DBRGStatus->SetItemIndex(codigo > 0 ? (status == QLatin1String("F") ? 1 : 0) : -1);
    DBEditCliParCodM->SetVisible(status == QLatin1String("F"));
    const QString copia = DataSet->FieldByName(QStringLiteral("clicopiaendereco"))->AsString();
    // Stored letters E, C and T select items 1 to 3; anything else, empty included, selects 0.
    RGRepetirEndereco->SetItemIndex(copia == QLatin1String("E")   ? 1
                                    : copia == QLatin1String("C") ? 2
                                    : copia == QLatin1String("T") ? 3
                                                                  : 0);
    // parsit A selects item 0; any other value, empty included, selects 1.
    CliRGSituacao->SetItemIndex(QueryPar.FieldByName(QStringLiteral("parsit"))->AsString() == QLatin1String("A") ? 0
                                                                                                              : 1);
    TField *visita = DataSet->FieldByName(QStringLiteral("cli_tipo_visita"));
    RGTipoVisita->SetItemIndex(codigo > 0 && !visita->IsNull() ? visita->AsInteger() : -1);
    TField *resp = DataSet->FieldByName(QStringLiteral("clirespabas"));
    RGRespAbas->SetItemIndex(codigo > 0 && !resp->IsNull() ? resp->AsInteger() : -1);
    CBVisitaTodos->SetChecked(false);
    SincronizaParceiro(codigo);

    abreListas(codigo);
    m_livroEstCli = DataSet->FieldByName(QStringLiteral("clilpcod"))->AsInteger();
    // Snapshot of the management data as loaded, compared at save to decide whether to log.
    m_fotoGerencial = kv::TiraFotoDadosGerenciais(DataSet);
    PreencheControles(kv::SQLDescricoesGerenciaisCliente(), codigo > 0 ? QVariant(codigo) : QVariant(),
                      {EditPlanoPagamentoDes, EditBenefDes, EditCliCartDes, EditOpnfDes});
    // The available limit is queried and formatted only for a loaded customer; otherwise the edit
    // is emptied.
    kv::Decimal disponivel;
    if (codigo > 0)
        kv::Decimal::fromVariant(kv::LimiteDisponivelCliente(CodigoEmpresa, codigo), &disponivel);
    EditLimDisp->SetText(codigo > 0 ? disponivel.format(u"#,##0.00") : QString());
    auto valor = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome))->Value(); };
    Consulta->Carrega(codigo, DataSet->FieldByName(QStringLiteral("clircaparcod"))->AsInteger(), valor("cliducomp"),
                      valor("clidpcomp"), valor("clipz"), valor("clicred"));
}

// The fifteen description edits take DescricoesCliente's values by position. A missing value gives
// empty text, since QVariantList::value returns an empty variant when out of range.
void TFormCli::QueryParAfterScroll(TDataSet *DataSet)
{
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(this, DataSet);
    const int codigo = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("parcod"))->AsInteger();
    const QVariantList d = kv::DescricoesCliente(codigo);
    TEdit *const alvos[] = {EditMunDes, EditMunUF,    EditMunDesEnt, EditMunUFEnt, EditMunDesCob,
                            EditMunUFCob, EditMatrizDes, EditPaisDes,  EditRaDes,    EditLocDes,
                            EditAvDes,  EditPromDes,   EditCgDes,    EditRcaDes,   EditRespAbasDes};
    for (int i = 0; i < int(std::size(alvos)); ++i)
        alvos[i]->SetText(d.value(i).toString());
}

// Alteration needs no other user's mark and a mark of its own; either failure names the user
// holding the customer.
void TFormCli::tbAlterarClick(TObject *)
{
    if (!clienteCarregado())
        return;
    const int codigo = codigoCliente();
    auto recusa = [](int usuario) {
        Mensagem(QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo usuário :")
                     + nomeParceiro(usuario) + QStringLiteral("!"),
                 8);
    };
    if (const int usuario = UsuarioAlterando(QStringLiteral("cliente"), codigo); usuario > 0) {
        recusa(usuario);
        return;
    }
    // Another workstation may take it between the question and the mark:
    // the mark is set only where none is.
    if (!MarcaRegistroEmUso(true, QStringLiteral("cliente"), codigo, CodigoUsuario)) {
        recusa(UsuarioAlterando(QStringLiteral("cliente"), codigo));
        return;
    }
    // Recorded so that liberaMarca releases this mark on cancel.
    m_marcado = codigo;
    QueryPar.Edit();
}

void TFormCli::tbExcluirClick(TObject *)
{
    if (!clienteCarregado())
        return;
    const int codigo = codigoCliente();
    // Deletion is refused first for a customer in use elsewhere, then for one that another user is
    // altering.
    if (kv::RecusaSeEmUso(kv::UsosQueImpedemExclusaoCliente(),
                          codigo))
        return;
    if (const int usuario = UsuarioAlterando(QStringLiteral("cliente"), codigo); usuario > 0) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Cliente está sendo manipulado pelo usuário :")
                     + nomeParceiro(usuario) + QStringLiteral("!"),
                 8);
        return;
    }
    ConfirmaExclusao(&DsCli, QueryPar.FieldByName(QStringLiteral("pardes"))->AsString(), QStringLiteral("o Cliente"));
    // Nothing pending after ConfirmaExclusao means no deletion was queued, and the method ends.
    if (!QueryCli.UpdatesPending())
        return;

    // The customer's own lists go with it; the partner row stays.
    const QStringList exclusoes = kv::SQLExclusaoDependentesCliente();
    // Asked again under the customer's lock: a row naming it saved by
    // another workstation while the question was shown refuses the deletion.
    CarregaCliente(kv::ExcluiComDependentes(this, QueryCli, exclusoes, codigo,
                                            QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"),
                                            kv::UsosQueImpedemExclusaoCliente())
                       ? 0
                       : codigo);
}

void TFormCli::tbBuscarClick(TObject *)
{
    PesquisaFiltro(kv::SQLBuscaCliente(),
                   &DsCli, QStringLiteral("Status"), {QStringLiteral("I")}, {clRed}, DBEditParCNPJCPF, false, false);
    DsCliStateChange(&DsCli);
}

// The customer form report runs with the loaded code as P_PARCOD.
void TFormCli::tbFichaClick(TObject *)
{
    if (!clienteCarregado()) {
        Mensagem(QStringLiteral("Busque um Cliente."), 8);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("th_ficha_cliente"));
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_PARCOD"), codigoCliente());
    relatorio.Executa(0);
}

void TFormCli::ConsultaCEP(int endereco)
{
    struct Endereco {
        TDataSet *dados;
        kv::CamposEndereco campos;
        TEdit *descricao, *uf;
    };
    const Endereco enderecos[] = {
        {&QueryPar, {"parcep", "parrua", "parbai", "parmuncod"}, EditMunDes, EditMunUF},
        {&QueryCli, {"clicepent", "cliruaent", "clibaient", "climuncodent"}, EditMunDesEnt, EditMunUFEnt},
        {&QueryCli, {"clicepcob", "cliruacob", "clibaicob", "climuncodcob"}, EditMunDesCob, EditMunUFCob},
    };
    // Index 0 is the commercial address, 1 the delivery address and 2 the billing address; any
    // other index does nothing.
    if (endereco < 0 || endereco > 2)
        return;
    const Endereco &e = enderecos[endereco];
    // The commercial address is kept in capitals, as typed ones are.
    kv::PreencheEnderecoCEP(e.dados, e.campos, e.descricao, e.uf, endereco == 0);
}

void TFormCli::bbConsultarClick(TObject *)
{
    TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
    // A document with letters cannot be queried; the query receives digits only.
    if (ContemLetras(documento->AsString())) {
        Mensagem(QStringLiteral("Consulta na Receita Federal nao suporta CNPJ alfanumerico."), 8);
        return;
    }
    TFormConsultaCNPJReceita2 consulta(this);
    consulta.Edit_CNPJ->SetText(SoDigitos(documento->AsString()));
    consulta.ShowModal();
    if (consulta.Importar) {
        auto par = [this](const char *nome) { return QueryPar.FieldByName(QString::fromLatin1(nome)); };
        // Only a new customer takes the digits of the dialog's Edit_Inscricao, and the partner is
        // put into edit first when it is browsing.
        if (QueryCli.State() == dsInsert) {
            if (QueryPar.State() == dsBrowse)
                QueryPar.Edit();
            par("parcnpjcpf")->SetAsString(SoDigitos(consulta.Edit_Inscricao->Text()));
        }
        kv::ImportaDadosReceita(&QueryPar, consulta, EditMunDes, EditMunUF);
        // The opening date is read as dd/MM/yyyy, and text that does not parse clears the column.
        const QDate abertura = QDate::fromString(consulta.Edit_DtAbertura->Text(), QStringLiteral("dd/MM/yyyy"));
        if (abertura.isValid())
            par("par_dt_abertura_sefaz")->SetAsDateTime(abertura.startOfDay());
        else
            par("par_dt_abertura_sefaz")->Clear();
    }
    DBEditParCNPJCPF->setFocus();
}

void TFormCli::EditEndCepExit(TObject *)
{
    const QString digitos = SoDigitos(EditEndCep->Text());
    // The search starts only for a CEP with digits, an empty street and a customer being edited.
    if (digitos.isEmpty() || !EditEndRua->Text().trimmed().isEmpty() || !emEdicao(&QueryCli))
        return;
    // The callback holds the form through QPointer, so an answer arriving after the form is gone
    // is dropped.
    new TThreadBuscadorEndereco(digitos.toInt(), EditEndCep,
                                [form = QPointer<TFormCli>(this)](TBuscadorEndereco &b, QWidget *edit) {
                                    if (form)
                                        form->RetornoEnderecoAdicional(b, edit);
                                });
}

void TFormCli::RetornoEnderecoAdicional(TBuscadorEndereco &buscador, QWidget *edit)
{
    // The user may have moved on: only an answer for the CEP the panel still
    // shows, to a street still empty, is taken.
    const int cepAtual = SoDigitos(EditEndCep->Text()).toInt();
    if (edit != EditEndCep || !buscador.Encontrado || !EditEndRua->Text().trimmed().isEmpty() || cepAtual <= 0
        || cepAtual != buscador.CEP)
        return;
    EditEndRua->SetText(buscador.Logradouro);
    EditEndBai->SetText(buscador.Bairro);
    // Municipality code, description and state are set only when the answer carries a code above
    // zero.
    if (buscador.CodigoMunicipio > 0) {
        EditEndMunCod->SetText(QString::number(buscador.CodigoMunicipio));
        const QVariantList d = kv::MunicipioCliente(buscador.CodigoMunicipio);
        EditEndMunDes->SetText(d.value(0).toString());
        EditEndMunUF->SetText(d.value(1).toString());
    }
}

// Warns when another customer has the same document and registration, and leaves the decision to
// the post. It acts only while the partner is edited and repeated documents are allowed, and not
// for an empty document, an empty registration or *.
void TFormCli::ConfereDocumentoInscricao(TObject *)
{
    if (!emEdicao(&QueryPar))
        return;
    const QString documento = SoAlfanumericos(QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
    const QString inscricao = QueryPar.FieldByName(QStringLiteral("parierg"))->AsString();
    if (documento.isEmpty() || inscricao.isEmpty() || documento == QLatin1String("*"))
        return;
    if (!kv::LeConfCadastroCliente(CodigoEmpresa).cpfRepetido)
        return;
    const QVariantList achado = kv::ClienteMesmoDocumento(
        documento, inscricao, QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger());
    if (achado.isEmpty())
        return;
    Mensagem(QStringLiteral("Já existe um cliente com esse CNPJ e essa Inscrição Estadual.\r\nCodigo: ")
                 + achado.value(0).toString() + QStringLiteral("\r\nRazão :") + achado.value(1).toString(),
             4);
    DBEditParIERG->setFocus();
}

// Each list is reopened with the code as its first parameter; the DMVen lists are reopened only
// when that module exists.
void TFormCli::abreListas(int codigo)
{
    std::vector<TQuery *> listas{&QueryCliPlPg, &QueryCliLp};
    if (DMVen)
        for (TQuery *q : {&DMVen->QueryCliBan, &DMVen->QueryCliPCred, &DMVen->QueryCliR, &DMVen->QueryCliSoc,
                          &DMVen->QueryCliTC, &DMVen->QueryCliRCA})
            listas.push_back(q);
    for (TQuery *q : listas) {
        q->Close();
        q->Params[0].SetAsInteger(codigo);
        q->Open();
    }
}

// Adds or removes an alternative representative for the code typed. A listed code is offered for
// deletion; an unlisted one goes through the lookup and validation before being appended.
void TFormCli::GravaRCAAlternativo()
{
    if (!DMVen || !emEdicao(&QueryCli) || !DMVen->QueryCliRCA.Active())
        return;
    int rca = EditRCAAltCod->Text().trimmed().toInt();
    if (rca <= 0)
        return;
    TQuery &lista = DMVen->QueryCliRCA;
    if (!lista.IsEmpty() && lista.Locate(QStringLiteral("clircarcaparcod"), rca)) {
        if (Mensagem(QStringLiteral("R.C.A. alternativo já cadastrado. Deseja excluí-lo?"), 16) == 6)
            lista.Delete();
    } else {
        // Looked up as leaving the code would: an unknown one (the main
        // representative and inactive ones among them) opens the search.
        m_lookupRCAAlt->ExecutarLookup(EditRCAAltCod);
        rca = EditRCAAltCod->Text().trimmed().toInt();
        // Nothing is added for an empty lookup or for a code that RCAAlternativoValido refuses
        // against the customer's main representative.
        if (rca <= 0
            || !kv::RCAAlternativoValido(QueryCli.FieldByName(QStringLiteral("clircaparcod"))->AsInteger(), rca))
            return;
        // The recursive call finds this code listed, so it takes the deletion branch and cannot
        // recurse again.
        if (!lista.IsEmpty() && lista.Locate(QStringLiteral("clircarcaparcod"), rca)) {
            // The search gave one already listed: asked as if typed.
            GravaRCAAlternativo();
            return;
        }
        lista.Append();
        lista.FieldByName(QStringLiteral("clircacliparcod"))->SetAsInteger(codigoCliente());
        lista.FieldByName(QStringLiteral("clircarcaparcod"))->SetAsInteger(rca);
        lista.Post();
    }
    // The code and description edits are emptied, and focus returns to the code for the next
    // entry.
    EditRCAAltCod->Clear();
    EditRCAAltDes->Clear();
    kv::FocaSePossivel(EditRCAAltCod);
}

kv::ContextoLookupCliente TFormCli::contextoLivros(int municipio) const
{
    kv::ContextoLookupCliente c;
    c.municipio = municipio;
    // The book row's company goes into the lookup context together with the delivery municipality.
    c.empresaLivro = QueryCliLp.FieldByName(QStringLiteral("empparcod"))->AsInteger();
    return c;
}

void TFormCli::DBGridLivrosColExit(TObject *)
{
    TField *livro = QueryCliLp.FieldByName(QStringLiteral("lpcod"));
    // Acts only when leaving the book column of an open list with a value different from the last
    // one handled.
    if (!QueryCliLp.Active() || DBGridLivros->SelectedField() != livro || livro->AsString() == m_livroAntes)
        return;
    const int municipio = QueryCli.FieldByName(QStringLiteral("climuncodent"))->AsInteger();
    // Without a delivery municipality, the edit of the book row is cancelled.
    if (municipio <= 0) {
        Mensagem(QStringLiteral("Primeiro selecione o município de entrega."), 8);
        if (emEdicao(&QueryCliLp))
            QueryCliLp.Cancel();
        return;
    }
    if (livro->IsNull() || livro->AsString().trimmed().isEmpty()) {
        // A book taken out.
        QueryCliLp.FieldByName(QStringLiteral("lpdes"))->Clear();
    } else {
        const kv::ContextoLookupCliente c = contextoLivros(municipio);
        ValidaCodigoGrade(DBGridLivros, {QueryCliLp.FieldByName(QStringLiteral("lpdes"))},
                          kv::SQLLookupCliente(kv::LookupCliente::LivroEmpresa, 1, c),
                          kv::SQLLookupCliente(kv::LookupCliente::LivroEmpresa, 2, c), true);
    }
    if (emEdicao(&QueryCliLp))
        QueryCliLp.Post();
    // Remembered so that leaving the column again without a change does nothing.
    m_livroAntes = livro->AsString();
}
