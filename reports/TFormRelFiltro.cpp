#include "reports/TFormRelFiltro.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "reports/PainelTitulo.h"

SQLLookup LookupEmpresa()
{
    return {QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes")};
}

SQLLookup LookupCliente()
{
    return {QStringLiteral("select pardes as Descrição from cli join par on parcod = cliparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from cli join par on parcod = cliparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes ")};
}

SQLLookup LookupRepresentante()
{
    return {QStringLiteral("select pardes as Descrição from rca join par on parcod = rcaparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from rca join par on parcod = rcaparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes")};
}

SQLLookup LookupGrupoCliente()
{
    return {QStringLiteral("select cg_descricao as Descrição from cliente_grupo where cg_codigo =:0 "),
            QStringLiteral("select cg_codigo as Código, cg_descricao as Descrição from cliente_grupo where "
                           "cast(cg_descricao as varchar(254)) like :0 order by cg_descricao ")};
}

SQLLookup LookupLocalidade()
{
    return {QStringLiteral("select locdes as Descrição from loc where loccod =:0 "),
            QStringLiteral("select loccod as Código, locdes as Descrição from loc where cast(locdes as varchar(254)) "
                           "like :0 order by locdes")};
}

SQLLookup LookupTipoCobranca()
{
    return {QStringLiteral("select tcdes as Descrição from tc where tccod=:0 "),
            QStringLiteral("select tccod as Código,tcdes as Descrição from tc where cast(tcdes as varchar(254)) like "
                           ":0 order by tcdes")};
}

SQLLookup LookupParceiro()
{
    return {QStringLiteral("select pardes as Descrição from par where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição, parfan as Fantasia from par where "
                           "cast(pardes as varchar(254)) like :0 order by pardes ")};
}

SQLLookup LookupCarteira()
{
    return {QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0"),
            QStringLiteral("select cart_codigo as Código, cart_descricao as Descrição from carteiras where "
                           "cart_descricao like :0 order by Descrição")};
}

SQLLookup LookupCarteiraClientes()
{
    return {QStringLiteral("select clicartdes from clicart where clicartcod=:0"),
            QStringLiteral("select clicartcod as Código, clicartdes as Descrição from clicart where clicartdes like "
                           ":0 order by clicartdes")};
}

SQLLookup LookupFuncionarioBaixa()
{
    return {QStringLiteral("select pardes as Nome from fun join par on funparcod =:0 and funparcod=parcod"),
            QStringLiteral("select funparcod as Código, pardes as Descrição from fun join par on pardes like :0 and "
                           "funparcod=parcod order by Descrição")};
}

SQLLookup LookupContaGerencial()
{
    return {QStringLiteral("select conta_descricao from conta where conta_id=:0"),
            QStringLiteral("select conta_id as Código, conta_descricao as Descrição from conta where "
                           "cast(conta_descricao as varchar(254)) like :0 order by conta_descricao")};
}

QStringList ItensStatusDocumento()
{
    return {QStringLiteral("Todos"),       QStringLiteral("Aguard. Baixa"),      QStringLiteral("Aguard. Compen."),
            QStringLiteral("Antecipados"), QStringLiteral("Devolvidos Reapre."), QStringLiteral("Em Custódia")};
}

QStringList CodigosStatusDocumento()
{
    return {QStringLiteral("0"), QStringLiteral("LA"), QStringLiteral("AC"),
            QStringLiteral("AN"), QStringLiteral("DR"), QStringLiteral("CS")};
}

QStringList CodigosTipoCobranca()
{
    return {QStringLiteral("AC"),   QStringLiteral("AF"),   QStringLiteral("AP"),  QStringLiteral("AR"),
            QStringLiteral("BO"),   QStringLiteral("BON"),  QStringLiteral("CART"), QStringLiteral("CH"),
            QStringLiteral("CHPR"), QStringLiteral("CRED"), QStringLiteral("DC"),  QStringLiteral("DEB"),
            QStringLiteral("DF"),   QStringLiteral("DH"),   QStringLiteral("DP"),  QStringLiteral("VL")};
}

// --- parameters ---------------------------------------------------------

ParametrosRelatorio &ParametrosRelatorio::Valor(const QString &nome, const QString &texto, bool ouZero)
{
    Item item{nome, Tipo::Texto, texto};
    item.ouZero = ouZero;
    m_itens << item;
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::Inteiro(const QString &nome, qint64 valor)
{
    Item item{nome, Tipo::Inteiro, QString()};
    item.inteiro = valor;
    m_itens << item;
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::DataValor(const QString &nome, const QDate &data)
{
    Item item{nome, Tipo::Data, QString()};
    item.data = data;
    m_itens << item;
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::Texto(const QString &nome, const QString &controle, bool ouZero)
{
    QWidget *w = ControleObrigatorio(&m_tela, controle, "QWidget");
    QString texto;
    if (auto *edit = qobject_cast<kv::EditBase *>(w))
        texto = edit->Text();
    else if (auto *combo = qobject_cast<kv::ComboBase *>(w))
        texto = combo->Text();
    return Valor(nome, texto, ouZero);
}

ParametrosRelatorio &ParametrosRelatorio::Numero(const QString &nome, const QString &controle)
{
    bool ok = false;
    const qint64 n = m_tela.Controle<kv::EditBase>(controle)->Text().trimmed().toLongLong(&ok);
    return Inteiro(nome, ok ? n : 0);
}

ParametrosRelatorio &ParametrosRelatorio::Data(const QString &nome, const QString &picker)
{
    return DataValor(nome, m_tela.Controle<TDateTimePicker>(picker)->Date());
}

ParametrosRelatorio &ParametrosRelatorio::Flag(const QString &nome, const QString &check)
{
    return Valor(nome, m_tela.Controle<TCheckBox>(check)->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
}

ParametrosRelatorio &ParametrosRelatorio::Indice(const QString &nome, const QString &escolha, int soma)
{
    QWidget *w = ControleObrigatorio(&m_tela, escolha, "QWidget");
    int indice = -1;
    if (auto *combo = qobject_cast<kv::ComboBase *>(w))
        indice = combo->ItemIndex();
    else if (auto *radio = qobject_cast<TRadioGroup *>(w))
        indice = radio->ItemIndex();
    else
        throw Exception(QStringLiteral("\"%1\" não é uma lista de escolha.").arg(escolha));
    return Inteiro(nome, indice + soma);
}

ParametrosRelatorio &ParametrosRelatorio::Multi(const QString &nome, const QString &codigo)
{
    QString texto = m_tela.Controle<kv::EditBase>(codigo)->Text();
    // A multi-selection leaves the word in the code edit and the chosen
    // codes, comma-separated, in the description.
    if (texto == QStringLiteral("VÁRIOS"))
        texto = m_tela.Controle<kv::EditBase>(codigo + QStringLiteral("Des"))->Text();
    return Valor(nome, texto);
}

ParametrosRelatorio &ParametrosRelatorio::Empresa(const QString &nome)
{
    return Inteiro(nome, CodigoEmpresa);
}

ParametrosRelatorio &ParametrosRelatorio::Usuario(const QString &nome)
{
    return Inteiro(nome, CodigoUsuario);
}

ParametrosRelatorio &ParametrosRelatorio::Sigla(const QString &nome, const QString &check, const QString &sigla)
{
    return Valor(nome, m_tela.Controle<TCheckBox>(check)->Checked() ? sigla : QStringLiteral("0"));
}

ParametrosRelatorio &ParametrosRelatorio::CodigoDoItem(const QString &nome, const QString &escolha,
                                                       const QStringList &codigos)
{
    const int indice = m_tela.Controle<kv::ComboBase>(escolha)->ItemIndex();
    return Valor(nome, indice >= 0 && indice < codigos.size() ? codigos[indice] : QString());
}

ParametrosRelatorio &ParametrosRelatorio::Prefixado(const QString &nome, const QString &prefixo,
                                                    const QString &controle)
{
    return Valor(nome, prefixo + m_tela.Controle<kv::EditBase>(controle)->Text().trimmed());
}

ParametrosRelatorio &ParametrosRelatorio::Padrao(const QString &nome, const QString &controle)
{
    const QString texto = m_tela.Controle<kv::EditBase>(controle)->Text();
    return Valor(nome, texto.isEmpty() ? QStringLiteral("0") : u'%' + texto + u'%');
}

void ParametrosRelatorio::AplicaEm(TRelatorioJasper &relatorio) const
{
    for (const Item &item : m_itens) {
        switch (item.tipo) {
        case Tipo::Texto:
            relatorio.AdicionaParametro(item.nome, item.texto);
            break;
        case Tipo::Inteiro:
            relatorio.AdicionaParametroInteiro(item.nome, item.inteiro);
            break;
        case Tipo::Data:
            relatorio.AdicionaParametroData(item.nome, QDateTime(item.data, QTime()));
            break;
        }
    }
}

QString ParametrosRelatorio::TextoGerenciador() const
{
    QStringList pares;
    for (const Item &item : m_itens) {
        QString valor;
        switch (item.tipo) {
        case Tipo::Texto:
            valor = item.texto.isEmpty() && item.ouZero ? QStringLiteral("0") : item.texto;
            break;
        case Tipo::Inteiro:
            valor = QString::number(item.inteiro);
            break;
        case Tipo::Data:
            valor = item.data.toString(QStringLiteral("dd/MM/yyyy"));
            break;
        }
        pares << item.nome + u'=' + valor;
    }
    return pares.join(u'&');
}

// --- the screen ---------------------------------------------------------

QWidget *ControleObrigatorio(const QWidget *tela, const QString &nome, const char *tipo)
{
    auto *w = tela->findChild<QWidget *>(nome);
    if (!w || !w->inherits(tipo))
        throw Exception(QStringLiteral("A tela \"%1\" não tem o controle \"%2\" (%3).")
                            .arg(tela->objectName(), nome, QString::fromLatin1(tipo)));
    return w;
}

TFormRelFiltro::TFormRelFiltro(const QString &nome, const QString &titulo, const QString &cabecalho,
                               QWidget *parent)
    : TFormBase(parent)
{
    SetName(nome);
    SetCaption(titulo);
    resize(640, 560);

    Panel5 = CriaPainelTitulo(this, QStringLiteral("Panel5"), cabecalho);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(56);
    bbImprimir = new TBitBtn(Panel2, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(8, 14, 100, 28);
    rgFormato = new TRadioGroup(Panel2, QStringLiteral("Formato"));
    rgFormato->SetName(QStringLiteral("rgFormato"));
    rgFormato->SetBounds(120, 2, 360, 50);
    rgFormato->SetColumns(3);
    rgFormato->SetItems({QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    rgFormato->SetItemIndex(0);

    GroupBox1 = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetAlign(alClient);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
}

TFormRelFiltro::~TFormRelFiltro() = default;

int TFormRelFiltro::proximaLinha(int altura)
{
    const int y = m_linha;
    m_linha += altura;
    GroupBox1->setMinimumHeight(m_linha + 8);
    // The window grows with its filters, so that none lies below its edge.
    const int necessaria = Panel5->height() + GroupBox1->minimumHeight() + Panel2->height();
    if (height() < necessaria)
        resize(width(), necessaria);
    return y;
}

TLabel *TFormRelFiltro::rotulo(const QString &texto)
{
    auto *label = new TLabel(GroupBox1, texto);
    label->SetBounds(8, m_linha + 3, 140, 17);
    return label;
}

TEdit *TFormRelFiltro::Lookup(const QString &filtro, const QString &texto, const SQLLookup &sql, int opcoes)
{
    rotulo(texto);
    const int y = proximaLinha();
    Codigo c{filtro, sql, opcoes, new TEdit(GroupBox1), new TEdit(GroupBox1), new TBitBtn(GroupBox1)};
    c.codigo->SetName(QStringLiteral("Edit") + filtro);
    c.codigo->SetBounds(150, y, 70, 21);
    c.botao->SetName(QStringLiteral("bb") + filtro);
    c.botao->SetBounds(222, y, 24, 21);
    c.botao->SetTabStop(false);
    c.descricao->SetName(QStringLiteral("Edit") + filtro + QStringLiteral("Des"));
    c.descricao->SetBounds(250, y, 300, 21);
    c.descricao->SetReadOnly(true);
    c.descricao->SetTabStop(false);
    c.descricao->SetColor(clInfoBk);
    m_codigos.push_back(c);
    return c.codigo;
}

TEdit *TFormRelFiltro::TextoValor(const QString &nome, const QString &texto)
{
    TEdit *edit = Texto(nome, texto);
    edit->OnExit = [edit](TObject *) { edit->SetText(edit->Text().replace(u',', u'.')); };
    return edit;
}

TEdit *TFormRelFiltro::Texto(const QString &nome, const QString &texto, int largura)
{
    rotulo(texto);
    auto *edit = new TEdit(GroupBox1);
    edit->SetName(nome);
    edit->SetBounds(150, proximaLinha(), largura, 21);
    return edit;
}

void TFormRelFiltro::Periodo(const QString &sufixo, const QString &texto, bool qualquerData)
{
    rotulo(texto);
    const int y = proximaLinha();
    auto *de = new TDateTimePicker(GroupBox1);
    de->SetName(QStringLiteral("Dti") + sufixo);
    de->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    de->SetBounds(150, y, 100, 21);
    auto *ate = new TDateTimePicker(GroupBox1);
    ate->SetName(QStringLiteral("Dtf") + sufixo);
    ate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ate->SetBounds(256, y, 100, 21);
    m_datas << de << ate;
    if (qualquerData) {
        auto *qualquer = new TCheckBox(GroupBox1, QStringLiteral("Qualquer data"));
        qualquer->SetName(QStringLiteral("cbQualquerdata") + sufixo);
        qualquer->SetBounds(364, y, 120, 21);
    }
}

TDateTimePicker *TFormRelFiltro::DataUnica(const QString &nome, const QString &texto)
{
    rotulo(texto);
    auto *data = new TDateTimePicker(GroupBox1);
    data->SetName(nome);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->SetBounds(150, proximaLinha(), 100, 21);
    m_datas << data;
    return data;
}

TCheckBox *TFormRelFiltro::Check(const QString &nome, const QString &texto, bool marcado)
{
    auto *check = new TCheckBox(GroupBox1, texto);
    check->SetName(nome);
    check->SetBounds(150, proximaLinha(22), 300, 21);
    check->SetChecked(marcado);
    return check;
}

TComboBox *TFormRelFiltro::Combo(const QString &nome, const QString &texto, const QStringList &itens, int padrao)
{
    rotulo(texto);
    auto *combo = new TComboBox(GroupBox1);
    combo->SetName(nome);
    combo->SetStyle(csDropDownList);
    combo->SetItems(itens);
    combo->SetItemIndex(padrao);
    combo->SetBounds(150, proximaLinha(), 200, 21);
    return combo;
}

TComboBox *TFormRelFiltro::ComboConsulta(const QString &nome, const QString &texto, const QStringList &primeiros,
                                         const QString &sql, const QString &coluna)
{
    TComboBox *combo = Combo(nome, texto, {}, -1);
    m_consultas.push_back({combo, primeiros, sql, coluna});
    return combo;
}

TRadioGroup *TFormRelFiltro::Radio(const QString &nome, const QString &texto, const QStringList &itens, int padrao,
                                   int colunas)
{
    auto *radio = new TRadioGroup(GroupBox1, texto);
    radio->SetName(nome);
    radio->SetColumns(colunas);
    radio->SetItems(itens);
    radio->SetItemIndex(padrao);
    const int linhas = (int(itens.size()) + colunas - 1) / qMax(1, colunas);
    radio->SetBounds(8, proximaLinha(24 + 20 * linhas), 540, 20 + 20 * linhas);
    return radio;
}

void TFormRelFiltro::CadeiaDepartamentos()
{
    const std::pair<const char *, const char *> niveis[] = {
        {"Depp", "Departamento"}, {"Secp", "Seção"}, {"Cat", "Categoria"}, {"Scat", "Subcategoria"}};
    for (const auto &[filtro, texto] : niveis) {
        rotulo(QString::fromUtf8(texto));
        const int y = proximaLinha();
        const QString f = QString::fromLatin1(filtro);
        auto *codigo = new TEdit(GroupBox1);
        codigo->SetName(QStringLiteral("Edit") + f);
        codigo->SetBounds(150, y, 70, 21);
        auto *botao = new TBitBtn(GroupBox1);
        botao->SetName(QStringLiteral("bb") + f);
        botao->SetBounds(222, y, 24, 21);
        botao->SetTabStop(false);
        auto *descricao = new TEdit(GroupBox1);
        descricao->SetName(QStringLiteral("Edit") + f + QStringLiteral("Des"));
        descricao->SetBounds(250, y, 300, 21);
        descricao->SetReadOnly(true);
        descricao->SetTabStop(false);
    }
    m_departamentosPedidos = true;
}

void TFormRelFiltro::FormCreate(TObject *Sender)
{
    // Every date its own reading of the server's clock.
    for (TDateTimePicker *data : std::as_const(m_datas))
        data->SetDateTime(DataHoraServidor());
    const TProvedorSQL provedor = [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    for (Codigo &c : m_codigos) {
        c.lookup = new TCriadorLookup(c.codigo, {c.descricao}, c.botao, provedor);
        c.lookup->MultiSelecao = c.opcoes & Multi;
        c.lookup->SoDigitos = !(c.opcoes & Letras);
    }
    if (m_departamentosPedidos) {
        auto edit = [this](const char *nome) { return Controle<QWidget>(QString::fromLatin1(nome)); };
        auto botao = [this](const char *nome) { return Controle<TBitBtn>(QString::fromLatin1(nome)); };
        m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
            edit("EditDepp"), edit("EditDeppDes"), botao("bbDepp"), edit("EditSecp"), edit("EditSecpDes"),
            botao("bbSecp"), edit("EditCat"), edit("EditCatDes"), botao("bbCat"), edit("EditScat"),
            edit("EditScatDes"), botao("bbScat"));
    }
    for (const Consulta &c : m_consultas) {
        QStringList itens = c.primeiros;
        const std::unique_ptr<TQuery> q = AbrirConsulta(c.sql);
        for (; !q->Eof(); q->Next())
            itens << q->FieldByName(c.coluna)->AsString();
        c.combo->SetItems(itens);
        c.combo->SetItemIndex(itens.isEmpty() ? -1 : 0);
    }
}

void TFormRelFiltro::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    for (const Codigo &c : m_codigos)
        if (c.codigo == Sender) {
            if (tipo == 1)
                sql = c.sql.porCodigo;
            else if (tipo == 2)
                sql = c.sql.busca;
            return;
        }
}

TCriadorLookup *TFormRelFiltro::LookupDe(const QString &filtro) const
{
    for (const Codigo &c : m_codigos)
        if (c.filtro == filtro)
            return c.lookup;
    return nullptr;
}

int TFormRelFiltro::TipoSaida() const
{
    const int indice = rgFormato->ItemIndex();
    return indice >= 0 && indice <= 2 ? indice : 0;
}

void TFormRelFiltro::bbImprimirClick(TObject *)
{
    if (!Verifica())
        return;
    if (RotaExecucao == Rota::Visualizador) {
        TRelatorioVisualizador relatorio(Relatorio());
        ParametrosRelatorio p(*this);
        Parametros(p);
        p.AplicaEm(relatorio);
        relatorio.Executa(TipoSaida());
        return;
    }
    auto gerenciador = [this] {
        ParametrosRelatorio p(*this);
        Parametros(p);
        GerenciadorImpressao(Operacao, p.TextoGerenciador());
    };
    if (RotaExecucao == Rota::Gerenciador) {
        gerenciador();
        return;
    }
    try {
        gerenciador();
    } catch (const EAbort &) {
        // The print manager with no layout for the operation ends silently.
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
}
