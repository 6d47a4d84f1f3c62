/*
 * Holds a custom report's filter definition (name, working file, Jasper file and an ordered list
 * of items) and converts it to and from XML with libxml2. Each item is a list of named text
 * properties fixed by its class in the classes() table. ClasseItems keeps the class names in the
 * same order as Items; the XML stores the two lists separately, and loading checks that their
 * counts match. Loading fills a temporary definition and replaces the current one only when every
 * item was read, so a failed load leaves the object unchanged.
 */
#include "reports/TDadosRelatorioJasper.h"

#include "platform/db/Exceptions.h"

#include <QFile>
#include <QHash>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <functional>

namespace {

// The base class is registered too, with no added properties, so Cria accepts it.
const QString kBase = QStringLiteral("TItemRelatorioJasper");

// The added properties of each class, after Nome, PosX, PosY, Rotulo and
// Largura; with the kind name shown to the user.
struct ClasseItem {
    QStringList adicionais;
    QString descricao;
};

const QHash<QString, ClasseItem> &classes()
{
    static const QHash<QString, ClasseItem> tabela{
        {kBase, {{}, QStringLiteral("Indefinido")}},
        {QStringLiteral("TItemCampoValor"), {{"Cor", "SomenteNumero"}, QStringLiteral("Campo Valor")}},
        {QStringLiteral("TItemCampoData"), {{}, QStringLiteral("Campo de Data ou Período")}},
        {QStringLiteral("TItemCampoSelecao"), {{"Itens"}, QStringLiteral("ComboBox")}},
        {QStringLiteral("TItemCampoRadio"), {{"Itens", "Altura", "QtdeColunas"}, QStringLiteral("Radio")}},
        {QStringLiteral("TItemCampoBusca"), {{"Largura2", "SQL"}, QStringLiteral("LooKup de Busca")}},
    };
    return tabela;
}

// Every registered class is built as this one type, differing only in the class name and property
// list passed in.
class ItemGenerico : public TItemRelatorioJasper
{
public:
    ItemGenerico(const QString &classe, const QStringList &adicionais) : TItemRelatorioJasper(classe, adicionais) {}
};

[[noreturn]] void falhaXML(const QString &arquivo, const QString &motivo)
{
    throw Exception(QStringLiteral("O arquivo de filtros \"%1\" não pôde ser lido: %2").arg(arquivo, motivo));
}

// The node's whole text content; a missing element (null node) reads as empty text.
QString textoNo(xmlNodePtr no)
{
    xmlChar *conteudo = xmlNodeGetContent(no);
    const QString texto = conteudo ? QString::fromUtf8(reinterpret_cast<const char *>(conteudo)) : QString();
    xmlFree(conteudo);
    return texto;
}

// The first direct element child with that name; a null parent gives null.
xmlNodePtr filho(xmlNodePtr pai, const char *nome)
{
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome))
            return n;
    return nullptr;
}

std::vector<xmlNodePtr> filhos(xmlNodePtr pai, const char *nome)
{
    std::vector<xmlNodePtr> r;
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome))
            r.push_back(n);
    return r;
}

void adiciona(xmlNodePtr pai, const QString &nome, const QString &valor)
{
    // The value is stored as text, so characters such as "<" and "&" are escaped and come back
    // unchanged.
    xmlNewTextChild(pai, nullptr, BAD_CAST nome.toUtf8().constData(), BAD_CAST valor.toUtf8().constData());
}

} // namespace

// --- items --------------------------------------------------------------

TItemRelatorioJasper::TItemRelatorioJasper(const QString &classe, const QStringList &adicionais)
    : m_classe(classe),
      m_nomes(QStringList{"Nome", "PosX", "PosY", "Rotulo", "Largura"} + adicionais)
{
    // One empty value per name, keeping m_nomes and m_valores index for index.
    for (int i = 0; i < m_nomes.size(); ++i)
        m_valores << QString();
}

TItemRelatorioJasper::~TItemRelatorioJasper() = default;

void TItemRelatorioJasper::DefinePropriedade(const QString &propriedade, const QString &valor)
{
    // An unknown property raises; CarregaTextoXML calls TemPropriedade first to avoid this.
    const int i = m_nomes.indexOf(propriedade);
    if (i < 0)
        throw Exception(QStringLiteral("Propriedade \"%1\" não existe em %2.").arg(propriedade, m_classe));
    m_valores[i] = valor;
}

QString TItemRelatorioJasper::LePropriedade(const QString &propriedade) const
{
    const int i = m_nomes.indexOf(propriedade);
    if (i < 0)
        throw Exception(QStringLiteral("Propriedade \"%1\" não existe em %2.").arg(propriedade, m_classe));
    return m_valores[i];
}

std::unique_ptr<TItemRelatorioJasper> TItemRelatorioJasper::Cria(const QString &classe)
{
    // An unregistered class gives null; callers turn that into "Classe Não Registrada".
    const auto it = classes().constFind(classe);
    if (it == classes().constEnd())
        return nullptr;
    return std::make_unique<ItemGenerico>(classe, it->adicionais);
}

QStringList TItemRelatorioJasper::ClassesRegistradas()
{
    // Keys come in QHash order, not in the table's written order.
    return classes().keys();
}

QString DescricaoTipoItem(const TItemRelatorioJasper *item)
{
    // A null item or an unregistered class both read as "Indefinido".
    const auto it = item ? classes().constFind(item->ClassName()) : classes().constEnd();
    return it == classes().constEnd() ? QStringLiteral("Indefinido") : it->descricao;
}

// --- the definition -----------------------------------------------------

TDadosRelatorioJasper::TDadosRelatorioJasper() = default;
TDadosRelatorioJasper::~TDadosRelatorioJasper() = default;

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionaItem(const QString &classe)
{
    std::unique_ptr<TItemRelatorioJasper> item = TItemRelatorioJasper::Cria(classe);
    if (!item)
        throw Exception(QStringLiteral("Classe Não Registrada. ") + classe);
    // The class name and the item are appended together, keeping the two lists paired.
    ClasseItems << classe;
    Items.push_back(std::move(item));
    return Items.back().get();
}

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionaCampoValor()
{
    return AdicionaItem(QStringLiteral("TItemCampoValor"));
}

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionaCampoData()
{
    return AdicionaItem(QStringLiteral("TItemCampoData"));
}

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionaCampoBusca()
{
    return AdicionaItem(QStringLiteral("TItemCampoBusca"));
}

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionaCampoSelecao()
{
    return AdicionaItem(QStringLiteral("TItemCampoSelecao"));
}

TItemRelatorioJasper *TDadosRelatorioJasper::AdicionaCampoRadio()
{
    return AdicionaItem(QStringLiteral("TItemCampoRadio"));
}

// The first item with the name wins when names repeat; no match gives null.
TItemRelatorioJasper *TDadosRelatorioJasper::LocalizaItem(const QString &nome) const
{
    for (const auto &item : Items)
        if (item->Nome() == nome)
            return item.get();
    return nullptr;
}

void TDadosRelatorioJasper::RemoveItem(const QString &nome)
{
    // Only the first match is removed, and ClasseItems is rebuilt even when nothing matched.
    for (auto it = Items.begin(); it != Items.end(); ++it)
        if ((*it)->Nome() == nome) {
            Items.erase(it);
            break;
        }
    AtualizaClasseItems();
}

void TDadosRelatorioJasper::SobeItem(const QString &nome)
{
    // The search starts at 1, so the first item cannot rise: raising C in [A,B,C] gives [A,C,B].
    for (size_t i = 1; i < Items.size(); ++i)
        if (Items[i]->Nome() == nome) {
            std::swap(Items[i], Items[i - 1]);
            AtualizaClasseItems();
            return;
        }
}

void TDadosRelatorioJasper::DesceItem(const QString &nome)
{
    // The last item is never matched, so lowering it leaves the order unchanged.
    for (size_t i = 0; i + 1 < Items.size(); ++i)
        if (Items[i]->Nome() == nome) {
            std::swap(Items[i], Items[i + 1]);
            AtualizaClasseItems();
            return;
        }
}

void TDadosRelatorioJasper::AtualizaClasseItems()
{
    ClasseItems.clear();
    for (const auto &item : Items)
        ClasseItems << item->ClassName();
}

// Layout:
//   <Configuracao>
//     <Relatorio><Nome/><Arquivo/><Jasper/>
//       <ClasseItems><Count>n</Count><Item>class</Item>...</ClasseItems></Relatorio>
//     <Items><Count>n</Count><Item><Nome/>...</Item>...</Items>
//   </Configuracao>
QByteArray TDadosRelatorioJasper::TextoXML() const
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr raiz = xmlNewNode(nullptr, BAD_CAST "Configuracao");
    xmlDocSetRootElement(doc, raiz);
    xmlNodePtr relatorio = xmlNewChild(raiz, nullptr, BAD_CAST "Relatorio", nullptr);
    adiciona(relatorio, QStringLiteral("Nome"), Nome);
    adiciona(relatorio, QStringLiteral("Arquivo"), Arquivo);
    adiciona(relatorio, QStringLiteral("Jasper"), Jasper);
    xmlNodePtr classesNo = xmlNewChild(relatorio, nullptr, BAD_CAST "ClasseItems", nullptr);
    // Count is written, but loading counts the Item elements instead of reading it.
    adiciona(classesNo, QStringLiteral("Count"), QString::number(ClasseItems.size()));
    for (const QString &c : ClasseItems)
        adiciona(classesNo, QStringLiteral("Item"), c);
    xmlNodePtr itens = xmlNewChild(raiz, nullptr, BAD_CAST "Items", nullptr);
    adiciona(itens, QStringLiteral("Count"), QString::number(Items.size()));
    for (const auto &item : Items) {
        xmlNodePtr no = xmlNewChild(itens, nullptr, BAD_CAST "Item", nullptr);
        for (const QString &p : item->Propriedades())
            adiciona(no, p, item->LePropriedade(p));
    }
    xmlChar *memoria = nullptr;
    int tamanho = 0;
    // Indented UTF-8 output with an XML declaration.
    xmlDocDumpFormatMemoryEnc(doc, &memoria, &tamanho, "UTF-8", 1);
    QByteArray texto(reinterpret_cast<const char *>(memoria), tamanho);
    xmlFree(memoria);
    xmlFreeDoc(doc);
    return texto;
}

void TDadosRelatorioJasper::CarregaTextoXML(const QByteArray &bruto)
{
    const QString origem = Arquivo.isEmpty() ? QStringLiteral("(texto)") : Arquivo;
    // The size is refused before any parsing.
    if (bruto.size() > kTamanhoMaximo)
        falhaXML(origem, QStringLiteral("maior que o limite de %1 bytes.").arg(kTamanhoMaximo));
    // The text kept in the database starts with a line break.
    const QByteArray xml = bruto.trimmed();
    // The deleter frees the document on every exit, including the exceptions falhaXML throws.
    // XML_PARSE_NONET blocks network fetches, and the two silencing flags leave a null document as
    // the only sign of a failure.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc)
        falhaXML(origem, QStringLiteral("não é um XML válido."));
    // Any document type declaration, internal or external, is refused.
    if (doc->intSubset || doc->extSubset)
        falhaXML(origem, QStringLiteral("declarações de tipo de documento não são aceitas."));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNodePtr relatorio = filho(raiz, "Relatorio");
    xmlNodePtr itens = filho(raiz, "Items");
    if (!relatorio || !itens)
        falhaXML(origem, QStringLiteral("faltam os grupos \"Relatorio\" e \"Items\"."));

    TDadosRelatorioJasper lido;
    lido.Nome = textoNo(filho(relatorio, "Nome"));
    lido.Arquivo = Arquivo;
    lido.Jasper = textoNo(filho(relatorio, "Jasper"));
    for (xmlNodePtr c : filhos(filho(relatorio, "ClasseItems"), "Item"))
        lido.ClasseItems << textoNo(c);
    const std::vector<xmlNodePtr> nos = filhos(itens, "Item");
    // Every item must have its class: three Item elements with two class names fail with "3 itens
    // para 2 classes".
    if (nos.size() != size_t(lido.ClasseItems.size()))
        falhaXML(origem, QStringLiteral("%1 itens para %2 classes.").arg(nos.size()).arg(lido.ClasseItems.size()));
    for (size_t i = 0; i < nos.size(); ++i) {
        std::unique_ptr<TItemRelatorioJasper> item = TItemRelatorioJasper::Cria(lido.ClasseItems[int(i)]);
        if (!item)
            throw Exception(QStringLiteral("Classe Não Registrada. ") + lido.ClasseItems[int(i)]);
        for (xmlNodePtr p = nos[i]->children; p; p = p->next)
            if (p->type == XML_ELEMENT_NODE) {
                const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(p->name));
                // Elements the class lacks are skipped, such as SQL under a TItemCampoValor;
                // properties the XML omits stay empty.
                if (item->TemPropriedade(nome))
                    item->DefinePropriedade(nome, textoNo(p));
            }
        lido.Items.push_back(std::move(item));
    }
    // Arquivo is not replaced, so the loaded text cannot redirect where the definition is saved.
    Nome = lido.Nome;
    Jasper = lido.Jasper;
    ClasseItems = lido.ClasseItems;
    Items = std::move(lido.Items);
}

void TDadosRelatorioJasper::GravaArquivo(const QString &arquivo) const
{
    QFile f(arquivo);
    const QByteArray texto = TextoXML();
    // Truncate drops any longer old content.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size() || !f.flush())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(arquivo, f.errorString()));
}

void TDadosRelatorioJasper::CarregaArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(arquivo, f.errorString()));
    // Checked before reading. Reading one byte past the limit lets CarregaTextoXML refuse a file
    // that grew after this check.
    if (f.size() > kTamanhoMaximo)
        falhaXML(arquivo, QStringLiteral("maior que o limite de %1 bytes.").arg(kTamanhoMaximo));
    const QString anterior = Arquivo;
    // Set only for the load, so error messages name the file; it is restored on success and on
    // failure.
    Arquivo = arquivo;
    try {
        CarregaTextoXML(f.read(kTamanhoMaximo + 1));
    } catch (...) {
        Arquivo = anterior;
        throw;
    }
    Arquivo = anterior;
}
