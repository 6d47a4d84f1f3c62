#include "registers/TFormForn.h"

#include "core/Documentos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/CamposCodigo.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMPar.h"
#include "shell/DatasetsCompartilhados.h"

TFormForn *FormForn = nullptr;

namespace tformforn {

using Obrigatorio = kv::CampoObrigatorio;

constexpr Obrigatorio kObrigatoriosPar[] = {
    {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"pardes", "Razão / Nome"}, {"parfan", "Nome Fantasia"},
    {"parrua", "Rua"},                 {"parbai", "Bairro"},       {"parmuncod", "Município"},
    {"parcep", "CEP"},                 {"pardddfone", "DDD"},      {"parfone", "Fone"},
    {"parpaiscod", "País"},
};

constexpr Obrigatorio kObrigatoriosForn[] = {
    {"forpze", "Prazo de Entrega"},
    {"fortforcod", "Tipo de Fornecedor"},
    {"forcpg", "Condições de Pagamento"},
};

TLabel *rotulo(QWidget *pai, const char *titulo, int x, int y)
{
    auto *l = new TLabel(pai);
    l->SetCaption(QString::fromUtf8(titulo));
    l->move(x, y);
    return l;
}

} // namespace tformforn

TFormForn::TFormForn(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormForn"));
    SetCaption(QStringLiteral("Manutenção de Fornecedores"));
    SetKeyPreview(true);
    resize(860, 560);

    PanelTitulo = new TPanel(this, QStringLiteral("FORNECEDOR"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}},
                               53, 36);
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const titulos[] = {"Fornecedor", "Tributação", "Parâmetros de Tributação", "Representantes",
                                   "Relação", "Dados Boleto (Duplicata Mercantil)", "Dados Bancários"};
    for (int i = 0; i < 7; ++i) {
        Abas[i] = new TTabSheet(PageControl1, QString::fromUtf8(titulos[i]));
        Abas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    auto campo = [](QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo,
                    int x, int y, int largura) {
        tformforn::rotulo(pai, titulo, x, y);
        return kv::EditDoCampo(pai, fonte, nome, coluna, x, y + 15, largura);
    };
    QWidget *aba = Abas[0];
    DBEditParCNPJCPF = campo(aba, &DsPar, "DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J./C.P.F.", 8, 4, 150);
    DBEditParIERG = campo(aba, &DsPar, "DBEditParIERG", "parierg", "Inscr. Est.", 164, 4, 130);
    campo(aba, &DsPar, "DBEditParDes", "pardes", "Razão / Nome", 300, 4, 260);
    campo(aba, &DsPar, "DBEditParFan", "parfan", "Nome Fantasia", 566, 4, 260);
    campo(aba, &DsPar, "DBEditParRua", "parrua", "Rua", 8, 44, 330);
    campo(aba, &DsPar, "DBEditParNro", "parnro", "Número", 342, 44, 60);
    campo(aba, &DsPar, "DBEditParBai", "parbai", "Bairro", 406, 44, 200);
    campo(aba, &DsPar, "DBEditParCep", "parcep", "CEP", 610, 44, 90);
    DBEditParMunCod = campo(aba, &DsPar, "DBEditParMunCod", "parmuncod", "Município", 8, 84, 70);
    EditMunDes = new TEdit(aba);
    EditMunDes->SetName(QStringLiteral("EditMunDes"));
    EditMunDes->setGeometry(82, 99, 220, 21);
    EditMunDes->SetReadOnly(true);
    EditMunUF = new TEdit(aba);
    EditMunUF->SetName(QStringLiteral("EditMunUF"));
    EditMunUF->setGeometry(306, 99, 30, 21);
    EditMunUF->SetReadOnly(true);
    campo(aba, &DsPar, "DBEditParPaisCod", "parpaiscod", "País", 342, 84, 50);
    campo(aba, &DsPar, "DBEditParDDDFone", "pardddfone", "DDD", 400, 84, 30);
    campo(aba, &DsPar, "DBEditParFone", "parfone", "Fone", 434, 84, 100);
    campo(aba, &DsPar, "DBEditParEmail", "paremail", "E-mail", 540, 84, 200);
    DBEditForPze = campo(aba, &DsForn, "DBEditForPze", "forpze", "Pz Entrega", 8, 124, 50);
    DBEditForCpg = campo(aba, &DsForn, "DBEditForCpg", "forcpg", "Condições de Pagamento", 64, 124, 160);
    DBEditForTForCod = campo(aba, &DsForn, "DBEditForTForCod", "fortforcod", "Tipo", 230, 124, 40);
    campo(aba, &DsForn, "DBEditForTF", "fortf", "Tipo de Frete", 276, 124, 40);
    tformforn::rotulo(aba, "Condições de Negociação", 8, 164);
    MemoForCn = new TMemo(aba);
    MemoForCn->SetName(QStringLiteral("MemoForCn"));
    MemoForCn->setGeometry(8, 180, 600, 80);

    kv::PreparaConsultaCache(QueryPar, USPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    kv::PreparaConsultaCache(QueryForn, USForn, DsForn, "QueryForn", QStringLiteral("select * from forn where forparcod = :0"));
    USForn.DeleteSQL.SetText(QStringLiteral("delete from forn where forparcod = :OLD_forparcod"));

    QueryPar.AfterOpen = [this](TDataSet *ds) {
        kv::RotulaCampos(ds, tformforn::kObrigatoriosPar);
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            if (!valor.isEmpty() && valor != QLatin1String("*") && valor != QLatin1String("00000000000000"))
                ValidaDocumentoCadastro(&DsPar, &QueryForn);
        };
    };
    QueryForn.AfterOpen = [](TDataSet *ds) { kv::RotulaCampos(ds, tformforn::kObrigatoriosForn); };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    QueryPar.AfterInsert = [this](TDataSet *) { QueryForn.Insert(); };
    QueryPar.AfterEdit = [this](TDataSet *) {
        if (QueryForn.Active() && !kv::EmEdicao(&QueryForn))
            QueryForn.Edit();
    };
    QueryPar.AfterCancel = [this](TDataSet *) {
        if (kv::EmEdicao(&QueryForn))
            QueryForn.Cancel();
    };
    QueryForn.OnNewRecord = [this](TDataSet *d) { QueryFornNewRecord(d); };
    QueryForn.BeforePost = [this](TDataSet *d) { QueryFornBeforePost(d); };
    QueryForn.AfterScroll = [this](TDataSet *d) { QueryFornAfterScroll(d); };
    DsForn.OnStateChange = [this](TDataSource *s) { DsFornStateChange(s); };

    // Leaving the payment terms puts them in day order at once.
    DBEditForCpg->OnExit = [this](TObject *) {
        TField *prazos = QueryForn.FieldByName(QStringLiteral("forcpg"));
        if (kv::EmEdicao(&QueryForn) && !prazos->AsString().isEmpty())
            prazos->SetAsString(OrdenaPrazos(prazos->AsString()));
    };

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        if (k == VK_ESCAPE && kv::EmEdicao(&QueryPar)) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Cancelar();
            return;
        }
        TFormBase::FormKeyDown(s, k, shift);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);

    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::Fornecedor;
    aberto.form = this;
    aberto.incluir = PodeIncluir;
    aberto.excluir = PodeExcluir;
    aberto.alterar = PodeAlterar;
    aberto.GravarCondicaoNegociacao = [this] { GravarCondicaoNegociacao(); };
    kv::RegistraCadastroParceiro(aberto);

    QueryPar.Open();
    QueryForn.Open();
    DsFornStateChange(&DsForn);
}

TFormForn::~TFormForn()
{
    if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(kv::CadastroParceiro::Fornecedor);
        aberto && aberto->form == this)
        kv::RetiraCadastroParceiro(kv::CadastroParceiro::Fornecedor);
    if (FormForn == this)
        FormForn = nullptr;
}

void TFormForn::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (kv::EmEdicao(&QueryPar)) {
        const int resposta = Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        if (resposta == 2) {
            Action = caNone;
            return;
        }
        if (resposta == 6)
            tbGravarClick(tbGravar);
        if (kv::EmEdicao(&QueryPar))
            Cancelar();
    }
    QueryForn.Close();
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Fornecedor);
    TFormBase::FormClose(Sender, Action);
}

bool TFormForn::fornecedorCarregado() const
{
    return QueryForn.Active() && !QueryForn.IsEmpty() && codigoFornecedor() > 0;
}

int TFormForn::codigoFornecedor() const
{
    return QueryForn.FieldByName(QStringLiteral("forparcod"))->AsInteger();
}

void TFormForn::DsFornStateChange(TDataSource *)
{
    const bool editando = kv::EmEdicao(&QueryForn);
    kv::HabilitaBarraPadrao(this, editando, fornecedorCarregado(), PodeIncluir, PodeAlterar, PodeExcluir);
    MemoForCn->SetReadOnly(!editando);
    // A valid stored number is not changed while altering; an invalid one
    // can be corrected.
    if (QueryPar.Active()) {
        TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
        const bool travado = QueryForn.State() == dsEdit && ValidaDocumento(documento->AsString(), QStringLiteral("A"))
                             && documento->AsString() != QLatin1String("00000000000000");
        documento->SetReadOnly(travado);
        DBEditParCNPJCPF->SetReadOnly(travado);
    }
}

void TFormForn::tbNovoClick(TObject *)
{
    EditMunDes->Clear();
    EditMunUF->Clear();
    MemoForCn->Clear();
    QueryPar.Insert();
    PageControl1->SetActivePageIndex(0);
}

void TFormForn::tbAlterarClick(TObject *)
{
    if (fornecedorCarregado())
        QueryPar.Edit();
}

void TFormForn::QueryParNewRecord(TDataSet *DataSet)
{
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    LimpaCodigo(documento);
    documento->SetEditMask(QString());
    DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("parsit"))->SetAsString(QStringLiteral("A"));
}

void TFormForn::QueryFornNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("forparcod"))->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    DataSet->FieldByName(QStringLiteral("fortf"))->SetAsString(QStringLiteral("F"));
}

void TFormForn::QueryParBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // A new supplier whose first write was refused is posted again in edit
    // state, but it is still new.
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    TField *documento = f("parcnpjcpf");
    if (inserindo && documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString()).toUpper();
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }
    const QDateTime agora = DataHoraServidor();
    f("pardua")->SetAsDateTime(agora);
    if (inserindo)
        f("pardcad")->SetAsDateTime(agora);

    kv::ExigeCampos(DataSet, tformforn::kObrigatoriosPar);
    if (kv::EmEdicao(&QueryForn)) {
        TField *prazos = QueryForn.FieldByName(QStringLiteral("forcpg"));
        if (!prazos->AsString().isEmpty())
            prazos->SetAsString(OrdenaPrazos(prazos->AsString()));
        QueryForn.Post();
    }
    if (!ExisteRegistro(QStringLiteral("select muncod from mun where muncod = :0"), f("parmuncod")->AsInteger()))
        throw TExcecaoDataSet(QStringLiteral("Não foi encontrado um município com o código informado."),
                              f("parmuncod"), true);
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    if (inserindo && f("parcod")->AsInteger() <= 0)
        f("parcod")->SetAsInteger(kv::NovoCodigoParceiro());
}

void TFormForn::QueryFornBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    if (f("forpze")->IsNull())
        throw TExcecaoDataSet(QStringLiteral("Preencha o campo Prazo de Entrega."), f("forpze"), true);
    if (f("fortforcod")->AsString().trimmed().isEmpty())
        throw TExcecaoDataSet(QStringLiteral("Preencha o campo Tipo."), f("fortforcod"), true);

    // A CNPJ supplier's state registration must be valid for the state of
    // its municipality.
    if (QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString().size() > 11) {
        const QString uf = RetornaValor(QStringLiteral("select munufsigla from mun where muncod = :0"),
                                        QueryPar.FieldByName(QStringLiteral("parmuncod"))->AsInteger())
                               .toString();
        TField *inscricao = QueryPar.FieldByName(QStringLiteral("parierg"));
        if (InscricaoEstadualInvalida(inscricao->AsString(), uf))
            throw TExcecaoDataSet(QStringLiteral("Inscrição Estadual para Entrega está Inválida para o estado ") + uf
                                      + QStringLiteral("."),
                                  inscricao, true);
    }
    // The key must be a column of a new row's statement: the partner code
    // is set only after the partner row was applied.
    if (f("forparcod")->IsNull())
        f("forparcod")->SetAsInteger(0);
    kv::ExigeCampos(DataSet, tformforn::kObrigatoriosForn);
    ValidaEGeraSQL(&DsForn, QStringLiteral("forn"), QStringLiteral("forparcod"));
}

void TFormForn::tbGravarClick(TObject *)
{
    if (!kv::EmEdicao(&QueryPar))
        return;
    const bool inserindo = QueryForn.State() == dsInsert || QueryForn.UpdateStatus() == usInserted;
    TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
    const QString tipo = QueryForn.FieldByName(QStringLiteral("fortforcod"))->AsString().trimmed().toUpper();
    if (documento->AsString() == QLatin1String("*") && tipo == QLatin1String("RE")) {
        Mensagem(QStringLiteral("É obrigatório o campo C.N.P.J./C.P.F. quando fornecedor for do tipo Revenda."), 8);
        return;
    }
    // Services and consumption suppliers may have no document.
    if ((tipo == QLatin1String("SE") || tipo == QLatin1String("CO")) && documento->AsString().trimmed().isEmpty())
        documento->SetAsString(QStringLiteral("*"));
    try {
        QueryPar.Post();
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, PageControl1);
        return;
    } catch (const EAbort &) {
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    grava(inserindo);
}

void TFormForn::GravarCondicaoNegociacao()
{
    const QString texto = MemoForCn->Text();
    if (texto == m_condicaoLida)
        return;
    ExecutaSQL(QStringLiteral("update forn set forcn = :0 where forparcod = :1"),
               QVariantList{texto, codigoFornecedor()});
    m_condicaoLida = texto;
}

void TFormForn::grava(bool inserindo)
{
    const int codigo = QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger();
    const QString condicaoAntes = m_condicaoLida;
    TControleTransacao::IniciarTransacao(this);
    try {
        QueryPar.ApplyUpdates();
        if (inserindo) {
            QueryForn.Edit();
            QueryForn.FieldByName(QStringLiteral("forparcod"))->SetAsInteger(codigo);
            QueryForn.Post();
        }
        if (QueryForn.UpdatesPending())
            QueryForn.ApplyUpdates();
        GravarCondicaoNegociacao();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        // The memo was not stored after all.
        m_condicaoLida = condicaoAntes;
        // The changes stay pending and the record in edit: the user corrects
        // and saves again.
        QueryPar.Edit();
        Mensagem(e.message(), 4);
        return;
    }
    QueryPar.CommitUpdates();
    QueryForn.CommitUpdates();
    CarregaFornecedor(codigo);
}

void TFormForn::Cancelar()
{
    if (kv::EmEdicao(&QueryPar))
        QueryPar.Cancel();
    if (kv::EmEdicao(&QueryForn))
        QueryForn.Cancel();
    QueryPar.CancelUpdates();
    QueryForn.CancelUpdates();
    const int codigo = QueryForn.IsEmpty() ? 0 : codigoFornecedor();
    CarregaFornecedor(codigo > 0 ? codigo : 0);
}

void TFormForn::CarregaFornecedor(int codigo)
{
    QueryForn.Close();
    QueryForn.Params[0].SetAsInteger(codigo);
    QueryForn.Open();
    if (QueryForn.IsEmpty())
        QueryFornAfterScroll(&QueryForn);
    DsFornStateChange(&DsForn);
}

void TFormForn::QueryFornAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->IsEmpty() ? 0 : codigoFornecedor();
    m_condicaoLida = codigo > 0
                         ? RetornaValor(QStringLiteral("Select forcn from forn where forparcod = :0"), codigo).toString()
                         : QString();
    MemoForCn->SetText(m_condicaoLida);
    if (!kv::EmEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
        if (QueryPar.IsEmpty())
            QueryParAfterScroll(&QueryPar);
    }
}

void TFormForn::QueryParAfterScroll(TDataSet *DataSet)
{
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(this, DataSet);
    const int codigo = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("parcod"))->AsInteger();
    const QVariantList d = RetornaValor(QStringLiteral("select mundes, munufsigla from par join mun on muncod = parmuncod"
                                                       " where parcod = :0"),
                                        codigo)
                               .toList();
    EditMunDes->SetText(d.value(0).toString());
    EditMunUF->SetText(d.value(1).toString());
}

void TFormForn::tbExcluirClick(TObject *)
{
    if (!fornecedorCarregado())
        return;
    const int codigo = codigoFornecedor();
    // The product's suppliers are per company: another company's use does
    // not hold this one back.
    const struct {
        const char *sql;
        bool porEmpresa;
        const char *onde;
    } sondas[] = {
        {"select 1 from fpe where fpeforparcod = :0 and fpeempparcod = :1 limit 1", true, "Fornecedores Principais"},
        {"select 1 from fae where faeforparcod = :0 and faeempparcod = :1 limit 1", true, "Fornecedores Alternativos"},
        {"select 1 from pc where pcforparcod = :0 limit 1", false, "Pedidos de Compra"},
        {"select 1 from nf where nfparcod = :0 limit 1", false, "Notas Fiscais"},
        {"select 1 from nfod where nfodforparcod = :0 limit 1", false, "Outras Despesas da Nota"},
        {"select 1 from cpr where cprparcod = :0 limit 1", false, "Contas a Pagar e a Receber"},
    };
    for (const auto &s : sondas) {
        const QVariant parametros =
            s.porEmpresa ? QVariant(QVariantList{codigo, CodigoEmpresa}) : QVariant(codigo);
        if (ExisteRegistro(QString::fromLatin1(s.sql), parametros)) {
            Mensagem(QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em ")
                         + QString::fromLatin1(s.onde) + QStringLiteral("!"),
                     8);
            return;
        }
    }
    ConfirmaExclusao(&DsForn, QueryPar.FieldByName(QStringLiteral("pardes"))->AsString(),
                     QStringLiteral("o Fornecedor"));
    if (!QueryForn.UpdatesPending())
        return;
    // The links and the supplier row go together or not at all.
    CarregaFornecedor(kv::ExcluiComDependentes(this, QueryForn,
                                               {QStringLiteral("delete from fornrep where fornrep_forparcod=:0")}, codigo)
                          ? 0
                          : codigo);
}

void TFormForn::tbBuscarClick(TObject *)
{
    PesquisaFiltro(QStringLiteral("select  forparcod, pardes as Descricao, parcnpjcpf as CNPJ, parfan as Fantasia,"
                                  " CAST(case when fortforcod = 'TR' then 'Transportadora' when fortforcod = 'RE' then"
                                  " 'Revenda' when fortforcod = 'SE' then 'Servico' when fortforcod = 'CO' then"
                                  " 'Consumo' end as varchar(20)) as TipoFornecedor, parsit as Status from forn,par"
                                  " where (forparcod=parcod) and (pardes like :0) order by pardes limit 200"),
                   &DsForn, QStringLiteral("Status"), {QStringLiteral("I")}, {clRed}, DBEditParCNPJCPF, false, false);
    DsFornStateChange(&DsForn);
}
