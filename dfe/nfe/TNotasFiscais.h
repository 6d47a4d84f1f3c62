#pragma once
// The invoices held by the NF-e component. Each note keeps its model, the XML
// last generated or loaded, the signed XML, the last validation messages and
// the file it was loaded from or saved to. Through the collection the callers
// generate, sign, validate, save, load and print their notes.

#include <QString>

#include <memory>
#include <vector>

class NotaFiscal;
class TConfiguracoesNFe;
class TNFe;
class TNFeXmlReader;
class TNFeXmlWriter;
class TNotasFiscais;
class TRURoComponent;
class TRURoNFe;

namespace kv {
class DocumentoNFe;
}

class NotaFiscal
{
public:
    explicit NotaFiscal(TNotasFiscais &Colecao);
    ~NotaFiscal();

    NotaFiscal(const NotaFiscal &) = delete;
    NotaFiscal &operator=(const NotaFiscal &) = delete;

    TNFe &NFe() const { return *m_nfe; }
    TNFeXmlWriter &XmlWriter() const { return *m_writer; }
    TNFeXmlReader &XmlReader() const { return *m_reader; }
    // The fields the printed forms read, over this note's model.
    const kv::DocumentoNFe &Documento() const { return *m_documento; }

    QString XMLAssinado;
    QString XMLOriginal;
    QString Alertas;
    QString ErroValidacao;
    QString ErroValidacaoCompleto;
    QString NomeArq;

    QString ChaveNumerica() const;
    int CStatProtocolo() const;
    QString MotivoProtocolo() const;
    bool Autorizada() const;
    bool Processada() const;
    // Position in the collection, from 0.
    int Index() const;

    QString GerarXML();
    // Refuses a note of another company than the certificate's, unless a
    // before-signing handler does the signing.
    void Assinar();
    QString ObterXMLAssinado();
    // Raises ERURoNFeException with the schema's message.
    void Validar();
    bool LerXML(const QString &XML);
    void SetXML(const QString &XML);
    bool GravarXML(const QString &NomeArquivo = QString(), const QString &PathArquivo = QString());

    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(const QString &NomeArquivo = QString(), const QString &PathArquivo = QString());

    void Imprimir();
    void ImprimirPDF();

private:
    TRURoNFe &componente() const;
    TConfiguracoesNFe &configuracoes() const;
    void verificarDANFE() const;

    TNotasFiscais &m_colecao;
    std::unique_ptr<TNFe> m_nfe;
    std::unique_ptr<TNFeXmlWriter> m_writer;
    std::unique_ptr<TNFeXmlReader> m_reader;
    std::unique_ptr<kv::DocumentoNFe> m_documento;
};

class TNotasFiscais
{
public:
    // The owner must be an NF-e component.
    explicit TNotasFiscais(TRURoComponent *AOwner);
    ~TNotasFiscais();

    TNotasFiscais(const TNotasFiscais &) = delete;
    TNotasFiscais &operator=(const TNotasFiscais &) = delete;

    TRURoNFe &Componente() const { return *m_componente; }

    NotaFiscal &Add();
    // Raises the list's index error outside 0 .. Count() - 1.
    NotaFiscal &GetItem(int Index) const;
    NotaFiscal &operator[](int Index) const { return GetItem(Index); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    void Clear();
    int IndexOf(const NotaFiscal *Nota) const;

    void GerarNFe();
    void Assinar();
    // Stops at the first note that fails.
    void Validar();
    void VerificarDANFE() const;
    void Imprimir();
    void ImprimirPDF();

    // Adds one note per NFe or nfeProc document of the text; true when the
    // collection holds any note afterwards.
    bool LoadFromString(const QString &AXMLString, bool AGerarNFe = false);
    bool LoadFromFile(const QString &CaminhoArquivo, bool AGerarNFe = false);

private:
    TRURoNFe *m_componente = nullptr;
    std::vector<std::unique_ptr<NotaFiscal>> m_itens;
};
